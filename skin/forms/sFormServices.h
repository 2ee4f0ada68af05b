// The skinned forms' services to the manager floor (IskFormServices, sUpperFloors.h): what the manager
// asks of a form's skin provider while the skin changes and for the application's main form.
#pragma once

// Hands the services to the manager floor (RegisterSkinFloors calls it at start-up).
void RegisterSkinFormServices();
