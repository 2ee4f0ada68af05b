// A data module of table components read from its form definition text, as the diary reads its own.
#pragma once
#include <memory>
#include <string_view>

#include "engine/dataset/SQLMemDatabaseComponent.h"
#include "engine/dataset/SQLMemTable.h"
#include "vcl/rtl/Component.h"
#include "vcl/rtl/PropertyTable.h"
#include "vcl/rtl/Reader.h"

// Registers the database components, the table and Module (streamed as className), then reads a new
// Module from text.
template <class Module>
std::unique_ptr<Module> ReadTableModule(const char* className, std::string_view text) {
  RegisterSQLMemDatabaseComponents();
  RegisterSQLMemTable();
  RegisterStreamedClass<Module, TComponent>(className);
  std::unique_ptr<Module> module(New<Module>(nullptr));
  ReadComponentFromText(*module, text);
  return module;
}
