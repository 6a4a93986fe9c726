#pragma once

#include <QObject>
#include <functional>
#include <vector>

// Each test class registers itself; the suite's main runs them all on one QApplication.
namespace TestRegistry {
using Factory = std::function<QObject*()>;
std::vector<std::pair<const char*, Factory>>& all();
struct Registrar {
    Registrar(const char* name, Factory factory) { all().emplace_back(name, std::move(factory)); }
};
} // namespace TestRegistry

#define DOMIVO_TEST(Class) static TestRegistry::Registrar registrar_##Class(#Class, [] { return new Class; });
