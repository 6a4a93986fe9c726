#include "TestMain.h"

#include <QApplication>
#include <QTest>
#include <memory>

std::vector<std::pair<const char*, TestRegistry::Factory>>& TestRegistry::all() {
    static std::vector<std::pair<const char*, Factory>> tests;
    return tests;
}

int main(int argc, char** argv) {
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    // Optional first argument: run only the test class of that name (remaining args go to QtTest).
    QString only;
    QStringList args = app.arguments();
    if (args.size() > 1 && !args.at(1).startsWith(u'-')) {
        only = args.takeAt(1);
    }
    int failed = 0;
    for (auto& [name, factory] : TestRegistry::all()) {
        if (!only.isEmpty() && only != QLatin1String(name))
            continue;
        std::unique_ptr<QObject> test(factory());
        failed += QTest::qExec(test.get(), args);
    }
    return failed == 0 ? 0 : 1;
}
