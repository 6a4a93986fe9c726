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
#include "platform/TextFit.h"
#include "platform/Widgets.h"
#include "sheets/Account.h"
#include "sheets/LedgerSheets.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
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

// What one control paints, rendered alone (without the controls inside it), as the user sees it.
struct Drawn {
    QWidget* widget = nullptr;
    QRect area;           // every pixel it paints, in the window's content coordinates
    QRect text;           // its text: the painted text of a static text, caption or title; a field's text room
    bool isText = false;  // a static text, a button caption or a group box title
    bool isField = false; // a control whose text stays in its own text room
    QSize whole;          // what the text paints when nothing cuts it
    int space = 0;        // the width of a space in its font
};

// The bounding box of the painted pixels of `image` inside `within`.
QRect inkOf(const QImage& image, QRect within) {
    QRect ink;
    within &= image.rect();
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

QImage renderedAlone(QWidget* w) {
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// The size of the painted pixels of a text drawn unhindered in a font.
QSize wholeText(const QFont& font, const QString& text, int flags, int wrapWidth) {
    const QFontMetrics fm(font);
    const QRect room(0, 0, wrapWidth > 0 ? wrapWidth : fm.horizontalAdvance(text) * 2 + 100,
                     fm.lineSpacing() * int(text.count(u'\n') + 3) + 100);
    QImage image(room.size() + QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(room.translated(10, 10), flags, text);
    painter.end();
    return inkOf(image, image.rect()).size();
}

// The controls of a window's content and of the group boxes in it, by parent: the siblings that
// must keep apart. The controls' own parts (a combo box's field, a text area's scroll bars) are
// theirs to arrange.
QList<QList<Drawn>> drawnSiblings(QWidget* root) {
    QList<QList<Drawn>> groups;
    QList<QWidget*> containers{root};
    const QRect visible(QPoint(), root->size());
    for (qsizetype c = 0; c < containers.size(); ++c) {
        QList<Drawn> group;
        for (QObject* child : containers[c]->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (!w || w->isWindow() || !w->isVisibleTo(root))
                continue;
            const QPoint at = w->mapTo(root, QPoint());
            if (!QRect(at, w->size()).intersects(visible))
                continue; // below the visible content: never seen
            Drawn d;
            d.widget = w;
            d.space = w->fontMetrics().horizontalAdvance(u' ');
            const QImage image = renderedAlone(w);
            d.area = inkOf(image, image.rect());
            if (auto* label = qobject_cast<QLabel*>(w)) {
                d.isText = !label->text().isEmpty();
                d.text = d.area;
                const int wrap = label->wordWrap() ? label->contentsRect().width() : 0;
                d.whole = wholeText(label->font(), label->text(),
                                    int(Qt::AlignLeft | Qt::AlignTop) | (wrap > 0 ? int(Qt::TextWordWrap) : 0), wrap);
            } else if (auto* push = qobject_cast<QPushButton*>(w)) {
                // The caption as the style paints it on the button face, without the face.
                d.isText = !push->text().isEmpty();
                QStyleOptionButton option = PaintOption<QPushButton, QStyleOptionButton>::of(push);
                option.rect = w->style()->subElementRect(QStyle::SE_PushButtonContents, &option, w);
                QImage caption(w->size(), QImage::Format_ARGB32_Premultiplied);
                caption.fill(Qt::transparent);
                QPainter painter(&caption);
                painter.setFont(w->font());
                w->style()->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, w);
                painter.end();
                d.text = inkOf(caption, caption.rect());
                d.whole =
                    wholeText(w->font(), push->text(), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic), 0);
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                // Beside the indicator: only the caption (and the focus frame around it).
                d.isText = !button->text().isEmpty();
                QStyleOptionButton option;
                option.initFrom(w);
                const QStyle::SubElement room =
                    qobject_cast<QRadioButton*>(w) ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents;
                d.text = inkOf(image, w->style()->subElementRect(room, &option, w));
                d.whole =
                    wholeText(w->font(), button->text(), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic), 0);
            } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
                d.isText = !box->title().isEmpty();
                const QStyleOptionGroupBox option = PaintOption<QGroupBox, QStyleOptionGroupBox>::of(box);
                d.text =
                    inkOf(image, w->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, w));
                d.whole =
                    wholeText(w->font(), box->title(), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic), 0);
                containers << w;
            } else {
                // A field, a list, a progress bar: all of it is its own, and its text stays in its
                // text room, which it scrolls or cuts.
                d.isField = true;
                d.area = w->rect();
                d.text = w->rect();
                if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                    const QStyleOptionFrame option = PaintOption<QLineEdit, QStyleOptionFrame>::of(edit);
                    d.text = w->style()->subElementRect(QStyle::SE_LineEditContents, &option, w) - edit->textMargins();
                } else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) {
                    d.text = combo->lineEdit()->geometry();
                } else if (auto* scroll = qobject_cast<QAbstractScrollArea*>(w)) {
                    d.text = scroll->viewport()->geometry();
                }
            }
            d.area.translate(at);
            d.text.translate(at);
            group << d;
        }
        groups << group;
    }
    return groups;
}

QString nameOf(const Drawn& d) {
    QString text;
    if (auto* label = qobject_cast<QLabel*>(d.widget))
        text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(d.widget))
        text = button->text();
    return QStringLiteral("%1 \"%2\"").arg(d.widget->objectName(), text.left(40));
}

QString rectText(QRect r) {
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Every text painted whole, inside the window, clear of every neighbour, and a space's width from
// a text beside it on its line. Returns the first fault found, or nothing.
QString neighbourFault(QWidget* root) {
    const QRect visible(QPoint(), root->size());
    for (const QList<Drawn>& group : drawnSiblings(root)) {
        for (const Drawn& d : group) {
            if (!d.isText)
                continue;
            if (d.text.width() < d.whole.width() - 1 || d.text.height() < d.whole.height() - 1)
                return QStringLiteral("%1 paints %2x%3 of its %4x%5")
                    .arg(nameOf(d))
                    .arg(d.text.width())
                    .arg(d.text.height())
                    .arg(d.whole.width())
                    .arg(d.whole.height());
            if (!visible.contains(d.text))
                return nameOf(d) + QStringLiteral(" leaves the window");
        }
        for (qsizetype i = 0; i < group.size(); ++i)
            for (qsizetype j = 0; j < group.size(); ++j) {
                const Drawn& a = group[i];
                const Drawn& b = group[j];
                if (i == j)
                    continue;
                // Fields may share a frame line, as the layout sets some; never their text rooms.
                const QRect other = a.isField && b.isField ? b.text : b.area;
                if (a.text.intersects(other))
                    return QStringLiteral("%1 at %2 overlaps %3 at %4")
                        .arg(nameOf(a), rectText(a.text), nameOf(b), rectText(other));
                // Two texts side by side on one line read as words: at least a space between.
                const bool oneLine = a.text.top() <= b.text.bottom() && b.text.top() <= a.text.bottom();
                if (a.isText && b.isText && oneLine && a.text.right() < b.area.left() &&
                    b.area.left() - a.text.right() - 1 < std::min(a.space, b.space) - 1)
                    return QStringLiteral("%1 at %2 ends %3 px before %4 at %5")
                        .arg(nameOf(a), rectText(a.text))
                        .arg(b.area.left() - a.text.right() - 1)
                        .arg(nameOf(b), rectText(b.area));
            }
    }
    return {};
}

// The columns in which a one-line text typeset in a font paints.
QList<bool> inkColumns(const QFont& font, const QString& text) {
    const QFontMetrics fm(font);
    QImage image(fm.horizontalAdvance(text) + 40, fm.height() + 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(20, 10 + fm.ascent()), text);
    painter.end();
    QList<bool> columns(image.width(), false);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height() && !columns[x]; ++y)
            columns[x] = qAlpha(image.pixel(x, y)) > 0;
    return columns;
}

int lastInk(const QList<bool>& columns) { return int(columns.lastIndexOf(true)); }

int nextInk(const QList<bool>& columns, int after) { return int(columns.indexOf(true, after + 1)); }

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

// Year labels ending in the widest characters of this machine's fonts.
const QStringList widestEnds{QStringLiteral("\u2031\u2031"), QStringLiteral("\u0958\u0958"),
                             QStringLiteral("\u1676\u1676"), QStringLiteral("\U0001F634\U0001F634"),
                             QStringLiteral("\u0D4E\u0D4E")};

// The longest year labels a main data file may hold: a file of the largest size read, 64 KiB,
// whose five labels share what the account lines leave, each ending in two of the widest
// characters. Whether they were read whole.
bool readLongestYearLabels() {
    QByteArray file = "#AccountNum 1\n#AccountTotal 1\n";
    const int labelBytes = (65536 - int(file.size()) - 5 * 8) / 5;
    QStringList labels;
    for (int k = 1; k <= 5; ++k) {
        const QByteArray end = widestEnds.at(k - 1).toUtf8();
        // "#YearK ", the label and its line end; the last label takes what is left.
        const int bytes = k == 5 ? 65536 - int(file.size()) - 8 : labelBytes;
        const int fill = bytes - int(end.size());
        labels << QString(fill, u'9') + widestEnds.at(k - 1);
        file += "#Year" + QByteArray::number(k) + ' ' + labels.last().toUtf8() + '\n';
    }
    if (file.size() != 65536)
        return false;
    TestFiles::writeAll(prefsFilePath(), file);
    getPrefs();
    for (int k = 1; k <= 5; ++k)
        if (YearLabel(k) != labels.at(k - 1))
            return false;
    return true;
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
    // The widest characters of this machine's fonts, as the last two of every year label.
    {"Control Window, widest characters",
     [] {
         setYears(widestEnds);
         return CPInstance();
     }},
    {"Control Window, longest year labels", [] { return readLongestYearLabels() ? CPInstance() : nullptr; }},
    {"Account Info sheet", [] { return AccountInstance(); }},
    {"Income sheet", [] { return LedgerInstance(true, 1); }},
    {"Expense sheet", [] { return LedgerInstance(false, 5); }},
    {"Manage Accounts", [] { return manageAccounts(3); }},
    {"Manage Accounts, no accounts", [] { return manageAccounts(0); }},
    {"Manage Accounts, one account", [] { return manageAccounts(1); }},
    {"Manage Accounts, 99,999 accounts", [] { return manageAccounts(99999); }},
    {"Manage Accounts, 100,000 accounts", [] { return manageAccounts(100000); }},
    {"Manage Accounts, highest count",
     [] {
         ManageAccounts* m = manageAccounts(std::numeric_limits<int32_t>::max() - 1);
         if (QTest::qWaitForWindowExposed(m))
             m->AddAccount()->click();
         return m;
     }},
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
    // the rectangle its widget draws it in, that rectangle lies inside the window, and what the
    // window paints keeps each text clear of its neighbours.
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
        // What the window paints: every text whole, clear of its neighbours, and a space's width
        // from the text beside it on its line.
        const QString fault = neighbourFault(w->content());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(env.finish(), QString());
    }

    // "You have ", the count and "Account(s)." read as the sentence typeset as one text: a space
    // on each side of the count, whole, centred in the window, which widens when the line needs
    // it and keeps the controls below centred under it.
    void countReadsAsOneLine_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("adds");
        const int32_t highest = std::numeric_limits<int32_t>::max();
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 0;
        QTest::newRow("99,999") << 99999 << 0;
        QTest::newRow("100,000") << 100000 << 0;
        QTest::newRow("999 and one added") << 999 << 1;
        QTest::newRow("99,999 and one added") << 99999 << 1;
        QTest::newRow("2,147,483,647") << highest << 0;
        QTest::newRow("2,147,483,646 and one added") << highest - 1 << 1;
        QTest::newRow("lowest") << int(std::numeric_limits<int32_t>::min()) << 0;
    }
    void countReadsAsOneLine() {
        QFETCH(int, total);
        QFETCH(int, adds);
        TestEnv env;
        ManageAccounts* m = manageAccounts(total);
        QVERIFY(QTest::qWaitForWindowExposed(m));
        for (int i = 0; i < adds; ++i)
            QTest::mouseClick(m->AddAccount(), Qt::LeftButton);
        QCoreApplication::processEvents();
        const QString count = QString::number(total + adds);
        QCOMPARE(m->AccountNo()->text(), count);
        QWidget* content = m->content();
        const QString fault = neighbourFault(content);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        // Where the three texts paint, as the window shows them.
        const QList<QWidget*> line{m->Label1(), m->AccountNo(), m->Label3()};
        QRect ink[3];
        for (const QList<Drawn>& group : drawnSiblings(content))
            for (const Drawn& d : group)
                if (const qsizetype i = line.indexOf(d.widget); i >= 0)
                    ink[i] = d.text;
        for (const QRect& r : ink)
            QVERIFY(r.isValid());
        const QString sentence = QStringLiteral("You have ") + count + QStringLiteral(" Account(s).");
        const QFont font = m->Label1()->font();
        const QList<bool> whole = inkColumns(font, sentence);
        const int haveEnds = lastInk(inkColumns(font, QStringLiteral("You have")));
        const int countEnds = lastInk(inkColumns(font, QStringLiteral("You have ") + count));
        const int typesetGap1 = nextInk(whole, haveEnds) - haveEnds;
        const int typesetGap2 = nextInk(whole, countEnds) - countEnds;
        const int gap1 = ink[1].left() - ink[0].right();
        const int gap2 = ink[2].left() - ink[1].right();
        QVERIFY2(std::abs(gap1 - typesetGap1) <= 1, qPrintable(QStringLiteral("%1 / %2").arg(gap1).arg(typesetGap1)));
        QVERIFY2(std::abs(gap2 - typesetGap2) <= 1, qPrintable(QStringLiteral("%1 / %2").arg(gap2).arg(typesetGap2)));
        const int lineWidth = ink[2].right() - ink[0].left() + 1;
        QVERIFY(std::abs(lineWidth - (lastInk(whole) - int(whole.indexOf(true)) + 1)) <= 2);

        const int before = ink[0].left();
        const int after = content->width() - 1 - ink[2].right();
        QVERIFY2(std::abs(before - after) <= 2, qPrintable(QStringLiteral("%1 / %2").arg(before).arg(after)));
        QVERIFY(content->width() >= 219);
        const QRect add = m->AddAccount()->geometry();
        QVERIFY(std::abs(add.left() + add.right() - (content->width() - 1)) <= 1);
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
