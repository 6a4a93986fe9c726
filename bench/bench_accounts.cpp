// Manage Accounts at any account count: opening the window from the menu, then its drop-down list,
// with 1, 1,000,000 and 2,147,483,647 accounts; the time until each is painted, and the memory each
// adds (resident memory, and the heap it holds while open). Needs an X server.
#include "BenchSupport.h"
#include "BenchWindows.h"

#include "control/AccountRows.h"
#include "control/CP.h"
#include "control/ManageAccounts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using BenchWindows::PaintWatcher;
using BenchWindows::settle;

// Resident memory of this process, from /proc/self/statm.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// Heap bytes in use, whether or not the allocator has handed freed memory back to the system.
double heapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

struct Sizes {
    std::vector<double> values;
    double median() const {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
    }
    double largest() const { return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()); }
};

struct Opening {
    double windowSeconds = 0, listSeconds = 0;
    double windowResident = 0, listResident = 0; // growth since before the opening
    double windowHeap = 0, listHeap = 0;
};

// Accounts > Manage Accounts with `total` accounts until the window is painted, then its list until
// that is painted; then both are closed again. False when something did not show as it should.
bool openOnce(int32_t total, Opening* o) {
    AccountTotal = total;
    settle();
    const double resident = residentBytes(), heap = heapBytes();

    auto start = BenchSupport::Clock::now();
    Menus::dispatch(QStringLiteral("AccountsManageAccounts"));
    ManageAccounts* m = openWindow<ManageAccounts>();
    if (!m || !PaintWatcher(m).wait(10000))
        return false;
    o->windowSeconds = BenchSupport::secondsSince(start);
    o->windowResident = residentBytes() - resident;
    o->windowHeap = heapBytes() - heap;

    QComboBox* chooser = m->ComboBox1();
    QAbstractItemView* list = chooser->view();
    PaintWatcher listPainted(list->viewport());
    start = BenchSupport::Clock::now();
    chooser->showPopup();
    const bool listShown = listPainted.wait(10000);
    o->listSeconds = BenchSupport::secondsSince(start);
    o->listResident = residentBytes() - resident;
    o->listHeap = heapBytes() - heap;

    const int rows = std::clamp<int32_t>(total, 0, AccountRows::MaxRows);
    const bool shown = listShown && m->AccountNo()->text() == QString::number(total) && chooser->count() == rows &&
                       list->model()->index(rows - 1, 0).data().toString() == QString::number(rows);
    chooser->hidePopup();
    m->close();
    settle();
    return shown;
}

std::string mebibytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f MiB", bytes / (1024.0 * 1024.0));
    return text;
}

// The samples at one account, the floor of the larger counts.
std::map<std::string, BenchSupport::Samples>& floors() {
    static std::map<std::string, BenchSupport::Samples> samples;
    return samples;
}

void BM_ManageAccounts(benchmark::State& state) {
    const auto total = int32_t(state.range(0));
    Opening o;
    // Untimed first opening: fonts, styles and the list's first layout are prepared once per count.
    if (!openOnce(total, &o)) {
        state.SkipWithError("the window or its list did not show the accounts in time");
        return;
    }
    BenchSupport::Samples window, list;
    Sizes windowResident, listResident, windowHeap, listHeap;
    for (auto _ : state) {
        if (!openOnce(total, &o)) {
            state.SkipWithError("the window or its list did not show the accounts in time");
            return;
        }
        window.add(o.windowSeconds);
        list.add(o.listSeconds);
        windowResident.values.push_back(o.windowResident);
        listResident.values.push_back(o.listResident);
        windowHeap.values.push_back(o.windowHeap);
        listHeap.values.push_back(o.listHeap);
        state.SetIterationTime(o.windowSeconds + o.listSeconds);
    }
    const std::string count = QLocale::c().toString(total).toStdString();
    const std::string figure = "Manage Accounts with " + count + (total == 1 ? " account" : " accounts");
    if (total == 1) {
        floors()["window"] = window;
        floors()["list"] = list;
    }
    const BenchSupport::Samples* windowFloor = total == 1 ? nullptr : &floors()["window"];
    const BenchSupport::Samples* listFloor = total == 1 ? nullptr : &floors()["list"];
    BenchSupport::report(state, figure + ", opening the window", window, {.highest = 100e-3}, "one account",
                         windowFloor);
    BenchSupport::report(state, figure + ", then its list", list, {.highest = 250e-3}, "one account", listFloor,
                         "_list");
    // Memory: the window must not grow with the count; the list holds one position per listed row.
    const double windowLimit = 2.0 * 1024 * 1024, listLimit = 16.0 * 1024 * 1024;
    const bool memoryOk = windowHeap.median() <= windowLimit && listHeap.median() <= listLimit;
    BenchSupport::setSummaryLine(
        figure + ", memory",
        figure + ", memory added: window " + mebibytes(windowHeap.median()) + " heap, " +
            mebibytes(windowResident.median()) + " resident (largest " + mebibytes(windowResident.largest()) +
            "); with its list " + mebibytes(listHeap.median()) + " heap, " + mebibytes(listResident.median()) +
            " resident (largest " + mebibytes(listResident.largest()) + "); at most " + mebibytes(windowLimit) +
            " and " + mebibytes(listLimit) + " heap" + (memoryOk ? "  [ok]" : "  [NOT MET]"));
    state.counters["window_heap_MiB"] = windowHeap.median() / (1024.0 * 1024.0);
    state.counters["list_heap_MiB"] = listHeap.median() / (1024.0 * 1024.0);
    state.counters["list_resident_MiB"] = listResident.median() / (1024.0 * 1024.0);
}
BENCHMARK(BM_ManageAccounts)
    ->Arg(1)
    ->Arg(1'000'000)
    ->Arg(2'147'483'647)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    BenchWindows::Session session("bench_accounts", argc, argv);
    if (!session.ready())
        return 1;
    // Manage Accounts places itself below the Control Window, which stays open throughout.
    CPInstance();
    settle();
    return session.finish(BenchSupport::runAll(argc, argv));
}
