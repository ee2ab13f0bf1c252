#pragma once

#include <QWidget>

namespace corvane {

// The small "Marked" badge of a transcript line the person marked during the call: a bookmark and
// the word on a faint violet capsule, 18 points high, never squeezed. Every badge looks the same.
class CallTranscriptMarked final : public QWidget {
    Q_OBJECT

public:
    explicit CallTranscriptMarked(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvane
