// The floor of the start-up benchmark: the least a Qt Widgets program does to show a window
// like the password window (one label, one text field, one button).
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(350, 85);
    auto* label = new QLabel(QStringLiteral("Password:"), &window);
    label->setGeometry(20, 45, 72, 20);
    auto* field = new QLineEdit(&window);
    field->setGeometry(94, 45, 144, 22);
    auto* button = new QPushButton(QStringLiteral("Enter"), &window);
    button->setGeometry(250, 45, 80, 20);
    window.show();
    return application.exec();
}
