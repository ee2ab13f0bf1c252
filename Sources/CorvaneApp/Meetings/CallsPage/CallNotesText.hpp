#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <optional>
#include <string_view>

namespace corvane {

// A note's text read as inline Markdown: the plain characters and the format of each styled
// stretch (bold, italics, monospaced code, struck through, links in the link style). Links are
// only styled, never opened: the text comes from a model. A text the reader rejects is plain.
struct CallNotesStyledText {
    QString text;
    QList<QTextLayout::FormatRange> formats;

    static CallNotesStyledText of(std::string_view markdown, const QFont& font);
};

// A block of styled text that wraps under itself at any width and tells where its first line's
// baseline lies.
class CallNotesText final : public QWidget {
    Q_OBJECT

public:
    CallNotesText(CallNotesStyledText text, QFont font, QColor colour, double lineSpacing, QWidget* parent = nullptr);

    // A line across the whole text in `colour`, as done to-dos are drawn.
    void setStruck(std::optional<QColor> colour);
    const QString& text() const { return text_.text; }
    const QList<QTextLayout::FormatRange>& formats() const { return text_.formats; }
    const QFont& textFont() const { return font_; }
    QColor colour() const { return colour_; }
    std::optional<QColor> struck() const { return struck_; }

    // From the top of the block to its first line's baseline.
    double firstBaseline() const;
    // The widest line the text takes without wrapping.
    double naturalWidth() const;
    int lineCount(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double layOut(QTextLayout& layout, double width) const;

    CallNotesStyledText text_;
    QFont font_;
    QColor colour_;
    double lineSpacing_;
    std::optional<QColor> struck_;
};

}  // namespace corvane
