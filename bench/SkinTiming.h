// The start of the skinned Windows timing programs: the component layer's classes registered, the
// application, the skin library and its floors started, and a manager with the diary's built-in skin
// (read from the file at path) loaded as "Quillnote".
#pragma once
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "skin/adapters/skSkinFloors.h"
#include "skin/manager/sSkinLibrary.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/GuiClasses.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/TextConv.h"

inline std::unique_ptr<TsSkinManager> StartBuiltinSkin(const char* path) {
  RegisterGuiClasses();
  Application->Initialize();
  SkinLibraryStartup();
  RegisterSkinFloors();
  std::unique_ptr<TsSkinManager> manager(New<TsSkinManager>(nullptr));
  std::ifstream in(path, std::ios::binary);
  manager->InternalSkins().Add("Quillnote", std::vector<Byte>(std::istreambuf_iterator<char>(in), {}));
  manager->SetSkinName("Quillnote");
  return manager;
}

// Runs a timing program's body with the built-in skin started (path: the skin file) and ends the skin
// library after it. The body's answer is the exit code; an error is printed and exits with 1.
template <class Body>
int RunWithBuiltinSkin(const char* path, Body body) {
  int code = 1;
  try {
    std::unique_ptr<TsSkinManager> manager = StartBuiltinSkin(path);
    code = body(*manager);
    manager.reset();
    SkinLibraryShutdown();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return code;
}

// Runs a timing program's measure(manager) with the built-in skin started (path: the skin file), after
// beforeSkin (what must be in place before the skin loads). The manager goes after measure, then the
// application and the skin library end, and the exit code is 0. An error is printed under the
// program's name and exits with 1.
template <class Measure, class BeforeSkin = void (*)()>
int RunSkinTiming(const char* program, const char* path, Measure measure, BeforeSkin beforeSkin = [] {}) {
  try {
    beforeSkin();
    std::unique_ptr<TsSkinManager> manager = StartBuiltinSkin(path);
    measure(*manager);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, Cp1250ToUtf8(e.Message()).c_str());
    return 1;
  }
  std::fflush(stdout);
  DoneApplication();
  SkinLibraryShutdown();
  return 0;
}
