// The window adapters' floor handed to the skinned forms below it (sProviderAdapters.h). RegisterSkinFloors
// (skSkinFloors.h) calls it at the skin's start-up, before the first skinned form.
#pragma once

// Installs the adapters' floor for every provider; calling it again changes nothing.
void RegisterProviderAdapters();
