// The skin's start-up: the forms' and the window adapters' services handed to the manager floor below
// them (sUpperFloors.h). A program, and every test program that makes a skin manager, calls
// RegisterSkinFloors once before its first manager; a manager made without it raises.
#pragma once

void RegisterSkinFloors();
