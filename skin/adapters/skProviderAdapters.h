// The window adapters' floor handed to the skinned forms below it (sProviderAdapters.h): the program
// registers it once when the skin starts, before its first skinned form, and test programs before
// their first test.
#pragma once

// Installs the adapters' floor for every provider; calling it again changes nothing.
void RegisterProviderAdapters();
