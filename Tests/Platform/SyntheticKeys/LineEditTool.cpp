// A Qt text field alone in a window: what is in it when Return is pressed goes to standard
// output, and the program ends. A receiver of typed text that reads the keyboard as Qt does.
#include <QApplication>
#include <QLineEdit>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLineEdit field;
    field.setWindowTitle(QStringLiteral("Typing"));
    field.resize(600, 40);
    QObject::connect(&field, &QLineEdit::returnPressed, [&field] {
        const QByteArray text = field.text().toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        QApplication::quit();
    });
    field.show();
    return QApplication::exec();
}
