// A window that starts a drag as soon as it is pressed, for the island's drag tests:
//   drag-source file <path> [<path> …] | plain-file <path> … | text | png
// "plain-file" is an ordinary toolkit URL drag: its few types travel in the enter message alone.
// It stands at (1500, 700), 200 × 200, and prints the drag's result ("move", "copy", "none").
#include <QApplication>
#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class Source final : public QWidget {
public:
    Source(QString kind, QStringList paths)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint),
          kind_(std::move(kind)),
          paths_(std::move(paths)) {
        setWindowTitle(QStringLiteral("drag source"));
        setStyleSheet(QStringLiteral("background: #ffaa00"));
        setGeometry(1500, 700, 200, 200);
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* data = new QMimeData;
        const bool plain = kind_ == QLatin1String("plain-file");
        if (kind_ == QLatin1String("file") || plain) {
            QList<QUrl> urls;
            for (const QString& path : paths_) urls.append(QUrl::fromLocalFile(path));
            data->setUrls(urls);
        } else if (kind_ == QLatin1String("png")) {
            QImage image(16, 16, QImage::Format_ARGB32);
            image.fill(Qt::red);
            data->setImageData(image);
        } else {
            data->setText(QStringLiteral("some words"));
        }
        // A private type beside the content, so the drag names its types in XdndTypeList as
        // richer sources do (Qt lists them there only beyond three).
        if (!plain) {
            data->setData(QStringLiteral("application/x-corvane-drag-test"), "1");
            data->setData(QStringLiteral("application/x-corvane-drag-test-2"), "2");
            data->setData(QStringLiteral("application/x-corvane-drag-test-3"), "3");
        }
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        std::printf("%s\n", result == Qt::MoveAction ? "move" : result == Qt::CopyAction ? "copy" : "none");
        std::fflush(stdout);
    }

private:
    QString kind_;
    QStringList paths_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    Source source(args.value(1, QStringLiteral("text")), args.mid(2));
    source.show();
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
