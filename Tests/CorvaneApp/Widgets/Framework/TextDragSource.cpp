// Another X client that drags plain text: a small window that starts a drag of the text given as
// its argument when pressed and moved, then prints what the drop target did with it and ends.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>
#include <cstdio>

namespace {

class Source final : public QWidget {
public:
    explicit Source(QString text) : text_(std::move(text)) {
        setWindowTitle(QStringLiteral("text drag source"));
        resize(200, 120);
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) || started_) return;
        started_ = true;
        auto* data = new QMimeData;
        data->setText(text_);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction);
        std::printf("%s\n", action == Qt::IgnoreAction ? "refused" : "taken");
        std::fflush(stdout);
        QApplication::quit();
    }

private:
    QString text_;
    bool started_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Source source(argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("keymap"));
    source.move(40, 560);
    source.show();
    return application.exec();
}
