#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "MeetingStore/MeetingPage.hpp"

namespace corvane {

class CallNotesText;

// The foot of a call's notes: who wrote them, that no audio was kept and that the summary can be
// wrong, in small quiet type behind one symbol ("cpu" for notes written on this computer, else a
// lock) that stands on the first line's baseline. The paragraphs are shown in the person's
// language; the symbol follows the stored English text.
class CallNotesClosingView final : public QWidget {
    Q_OBJECT

public:
    explicit CallNotesClosingView(const std::vector<MeetingPage::Placed>& lines, QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    const std::vector<CallNotesText*>& texts() const { return texts_; }
    // The symbol's square and the first text line's baseline, in the block's coordinates.
    QRectF symbolFrame() const;
    double firstBaseline() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {460, heightForWidth(460)}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::string symbol_;
    std::vector<CallNotesText*> texts_;
};

}  // namespace corvane
