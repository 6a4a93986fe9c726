#include "TestEnv.h"
#include "TestMain.h"

#include "control/CP.h"
#include "control/ManageAccounts.h"
#include "core/Globals.h"
#include "core/PasswordWindow.h"
#include "core/Settings.h"
#include "help/AboutBox.h"
#include "help/SelfTest.h"
#include "help/UpdateWindow.h"
#include "platform/Widgets.h"
#include "sheets/Account.h"
#include "sheets/LedgerSheets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTcpServer>
#include <QTest>

#include <functional>
#include <limits>

namespace {

// The style options a widget paints itself with (its initStyleOption is protected).
template <class Widget, class Option> struct PaintOption : Widget {
    static Option of(const Widget* widget) {
        Option option;
        (widget->*&PaintOption::initStyleOption)(&option);
        return option;
    }
};

// One text as the user sees it: the rectangle its widget draws it in, and what it needs there.
struct ShownText {
    QWidget* widget = nullptr;
    QString text;
    QRect room;    // in the widget's coordinates
    int width = 0; // rendered width of the widest line
    int height = 0;
    Qt::Alignment align;
};

// The texts of every static text, button and group box title in the window's content.
QList<ShownText> shownTexts(QWidget* root) {
    QList<ShownText> out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root))
            continue;
        ShownText t;
        t.widget = w;
        const QFontMetrics fm = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            t.text = label->text();
            t.room = label->contentsRect();
            t.align = label->alignment();
            const QStringList lines = t.text.split(u'\n');
            for (const QString& line : lines)
                t.width = std::max(t.width, fm.horizontalAdvance(line));
            t.height = fm.height() + fm.lineSpacing() * int(lines.size() - 1);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            const QStyleOptionButton option = PaintOption<QPushButton, QStyleOptionButton>::of(button);
            t.text = button->text();
            t.room = w->style()->subElementRect(QStyle::SE_PushButtonContents, &option, w);
            t.align = Qt::AlignCenter;
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            const QStyleOptionButton option = PaintOption<QRadioButton, QStyleOptionButton>::of(radio);
            t.text = radio->text();
            t.room = w->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, w);
            t.align = Qt::AlignLeft | Qt::AlignVCenter;
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            const QStyleOptionButton option = PaintOption<QCheckBox, QStyleOptionButton>::of(check);
            t.text = check->text();
            t.room = w->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, w);
            t.align = Qt::AlignLeft | Qt::AlignVCenter;
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            // The style sizes the title's rectangle to the text; what the box shows of it is its room.
            const QStyleOptionGroupBox option = PaintOption<QGroupBox, QStyleOptionGroupBox>::of(box);
            t.text = box->title();
            const QRect title = w->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, w);
            t.room = title & w->rect();
            t.align = Qt::AlignLeft | Qt::AlignTop;
            t.width = title.width();
            t.height = title.height();
        } else {
            continue;
        }
        if (t.text.isEmpty())
            continue;
        if (t.width == 0 && !qobject_cast<QGroupBox*>(w)) {
            t.width = fm.horizontalAdvance(QString(t.text).remove(u'&'));
            t.height = fm.height();
        }
        out << t;
    }
    return out;
}

// Where the text lands in the window's content area, placed in its room as the widget aligns it.
QRect textInContent(const ShownText& t, QWidget* root) {
    const QRect text = QStyle::alignedRect(t.widget->layoutDirection(), t.align, QSize(t.width, t.height), t.room);
    return QRect(t.widget->mapTo(root, text.topLeft()), text.size());
}

// Points the update check at a local port that takes the request and never answers.
struct SilentSite {
    QTcpServer server;
    const QString saved = Settings::WebSiteAddress;
    SilentSite() {
        server.listen(QHostAddress::LocalHost, 0);
        Settings::WebSiteAddress = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    }
    ~SilentSite() { Settings::WebSiteAddress = saved; }
};

void setYears(const QStringList& labels) {
    for (int k = 1; k <= 5; ++k)
        YearLabel(k) = labels.at(k - 1);
}

ManageAccounts* manageAccounts(int32_t total) {
    AccountTotal = total;
    CPInstance();
    return ManageAccountsInstance();
}

struct WindowCase {
    const char* name;
    std::function<AppWindow*()> open;
};

const WindowCase windowCases[] = {
    {"password window", [] { return PasswordWindowInstance(); }},
    {"Control Window",
     [] {
         setYears({"2026", "2027", "2028", "2029", "2030"});
         return CPInstance();
     }},
    {"Control Window, wide year labels",
     [] {
         setYears({"WWWW", "MMMM", "@@", "\u00c6\u00c6", "WM"});
         return CPInstance();
     }},
    {"Account Info sheet", [] { return AccountInstance(); }},
    {"Income sheet", [] { return LedgerInstance(true, 1); }},
    {"Expense sheet", [] { return LedgerInstance(false, 5); }},
    {"Manage Accounts", [] { return manageAccounts(3); }},
    {"Manage Accounts, lowest count", [] { return manageAccounts(std::numeric_limits<int32_t>::min()); }},
    // The count changes while the window is shown.
    {"Manage Accounts, count grows to five digits",
     [] {
         ManageAccounts* m = manageAccounts(9999);
         if (QTest::qWaitForWindowExposed(m))
             m->AddAccount()->click();
         return m;
     }},
    {"About box", [] { return AboutBoxInstance(); }},
    {"Self Test", [] { return SelfTestInstance(); }},
    {"Update window, checking", [] { return UpdateWindowInstance(); }},
    {"Update window, current",
     [] {
         updateWindow* update = UpdateWindowInstance();
         if (QTest::qWaitForWindowExposed(update))
             update->Label1()->setText(QStringLiteral("This version is current."));
         return update;
     }},
};
} // namespace

class TestTextsFit : public QObject {
    Q_OBJECT
private slots:
    // Every static text, button caption and group box title shows whole: its rendered width fits
    // the rectangle its widget draws it in, and that rectangle lies inside the window.
    void textsShowWhole_data() {
        QTest::addColumn<int>("window");
        for (int i = 0; i < int(std::size(windowCases)); ++i)
            QTest::newRow(windowCases[i].name) << i;
    }
    void textsShowWhole() {
        QFETCH(int, window);
        TestEnv env;
        SilentSite site;
        getPrefs();
        AppWindow* w = windowCases[window].open();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCoreApplication::processEvents();
        const QList<ShownText> texts = shownTexts(w->content());
        QVERIFY(!texts.isEmpty());
        for (const ShownText& t : texts) {
            const QString what = t.widget->objectName() + QStringLiteral(" \"") + t.text + QStringLiteral("\"");
            QVERIFY2(t.width <= t.room.width(),
                     qPrintable(QStringLiteral("%1 needs %2 px, has %3").arg(what).arg(t.width).arg(t.room.width())));
            QVERIFY2(
                t.height <= t.room.height(),
                qPrintable(QStringLiteral("%1 needs %2 px high, has %3").arg(what).arg(t.height).arg(t.room.height())));
            const QRect shown = textInContent(t, w->content());
            QVERIFY2(w->content()->rect().contains(shown), qPrintable(what + QStringLiteral(" leaves the window")));
            QVERIFY2(t.widget->parentWidget()->rect().contains(t.widget->geometry()),
                     qPrintable(what + QStringLiteral(" leaves its group")));
        }
        QCOMPARE(env.finish(), QString());
    }

    // A box grows from the edge its text is aligned to, stays inside its window, and goes back to
    // its layout size when a shorter text comes.
    void boxGrowsFromAlignedEdge_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("align");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept"); // "left", "right", "centre", "box" (unchanged), "inside"
        const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
        const int right = int(Qt::AlignRight | Qt::AlignVCenter);
        const int centre = int(Qt::AlignCenter);
        const QString wide = QStringLiteral("A text far wider than its box");
        QTest::newRow("left-aligned") << "label" << left << QRect(100, 20, 30, 20) << wide << "left";
        QTest::newRow("right-aligned") << "label" << right << QRect(250, 20, 30, 20) << wide << "right";
        QTest::newRow("centred") << "label" << centre << QRect(180, 20, 31, 20) << wide << "centre";
        QTest::newRow("fits already") << "label" << centre << QRect(180, 20, 31, 20) << "1"
                                      << "box";
        QTest::newRow("right edge of the window") << "label" << left << QRect(360, 20, 30, 20) << wide << "inside";
        QTest::newRow("push button") << "push button" << centre << QRect(180, 20, 31, 20) << wide << "centre";
        QTest::newRow("radio button") << "radio button" << left << QRect(100, 20, 40, 20) << wide << "left";
        QTest::newRow("check box") << "check box" << left << QRect(100, 20, 40, 20) << wide << "left";
        QTest::newRow("group box title") << "group box" << left << QRect(100, 5, 40, 50) << wide << "left";
        QTest::newRow("left edge of the window") << "label" << right << QRect(0, 20, 30, 20) << wide << "inside";
    }
    void boxGrowsFromAlignedEdge() {
        QFETCH(QString, kind);
        QFETCH(int, align);
        QFETCH(QRect, box);
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QWidget window;
        window.resize(400, 60);
        QWidget* shown = nullptr;
        std::function<void(const QString&)> setText;
        if (kind == QLatin1String("label")) {
            auto* label = new QLabel(&window);
            label->setAlignment(Qt::Alignment(align));
            setText = [label](const QString& t) { label->setText(t); };
            shown = label;
        } else if (kind == QLatin1String("group box")) {
            auto* group = new QGroupBox(&window);
            setText = [group](const QString& t) { group->setTitle(t); };
            shown = group;
        } else {
            QAbstractButton* button = kind == QLatin1String("push button") ? new QPushButton(&window)
                                      : kind == QLatin1String("radio button")
                                          ? static_cast<QAbstractButton*>(new QRadioButton(&window))
                                          : new QCheckBox(&window);
            setText = [button](const QString& t) { button->setText(t); };
            shown = button;
        }
        setText(QStringLiteral("1"));
        shown->setGeometry(box);
        Widgets::setBold(shown);
        Widgets::fitTexts(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        setText(text);
        QTRY_VERIFY(shown->geometry() != box || kept == QLatin1String("box"));
        for (const ShownText& t : shownTexts(&window)) {
            QVERIFY2(t.width <= t.room.width(),
                     qPrintable(QStringLiteral("%1 in %2").arg(t.width).arg(t.room.width())));
            QVERIFY(window.rect().contains(textInContent(t, &window)));
        }
        const QRect g = shown->geometry();
        QCOMPARE(g.height(), box.height());
        QCOMPARE(g.top(), box.top());
        if (kept == QLatin1String("left"))
            QCOMPARE(g.left(), box.left());
        else if (kept == QLatin1String("right"))
            QCOMPARE(g.right(), box.right());
        else if (kept == QLatin1String("centre"))
            QVERIFY2(std::abs((g.left() + g.right()) - (box.left() + box.right())) <= 1,
                     qPrintable(QString::number(g.x())));
        else if (kept == QLatin1String("box"))
            QCOMPARE(g, box);
        else
            QVERIFY(window.rect().contains(g));

        // Back to a short text: back to the layout's box.
        setText(QStringLiteral("1"));
        QTRY_COMPARE(shown->geometry(), box);
    }
};

DOMIVO_TEST(TestTextsFit)
#include "tst_TextsFit.moc"
