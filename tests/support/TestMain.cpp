#include "TestMain.h"

#include <QApplication>
#include <QTest>
#include <csignal>
#include <iterator>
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
    // QtTest leaves its crash handler installed when qExec returns, and the next qExec then chains
    // back to it: a crash in any class but the first would re-enter the handler over and over, a
    // debugger run each time, until the watchdog ends the suite minutes later. So every class starts
    // with the crash signals as they were, and a crash ends the suite at once, with its stack trace.
    static constexpr int crashSignals[] = {SIGILL, SIGABRT, SIGBUS, SIGFPE, SIGSEGV};
    struct sigaction initial[std::size(crashSignals)];
    for (size_t i = 0; i < std::size(crashSignals); ++i)
        sigaction(crashSignals[i], nullptr, &initial[i]);
    int failed = 0;
    for (auto& [name, factory] : TestRegistry::all()) {
        if (!only.isEmpty() && only != QLatin1String(name))
            continue;
        for (size_t i = 0; i < std::size(crashSignals); ++i)
            sigaction(crashSignals[i], &initial[i], nullptr);
        std::unique_ptr<QObject> test(factory());
        failed += QTest::qExec(test.get(), args);
    }
    return failed == 0 ? 0 : 1;
}
