// The skin's start-up: the forms' and the window adapters' services handed to the manager floor below
// them (sUpperFloors.h), and the window adapters handed to the forms' providers (sProviderAdapters.h).
// A program, and every test program that makes a skin manager, calls RegisterSkinFloors once before
// its first manager; a manager or a provider made without it raises.
#pragma once

void RegisterSkinFloors();
