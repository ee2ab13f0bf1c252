#pragma once

#include <QColor>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Meetings/CallsPage/CallNotesText.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesItemRules.hpp"
#include "Foundation/Date.hpp"
#include "MeetingStore/CallPeople.hpp"
#include "MeetingStore/MeetingNotes.hpp"

namespace corvane {

class CallNotesTimeChip;

// The marker before a note line, of a fixed size whatever the text scale; its middle sits 4.8
// points above the baseline of the text's first line.
class CallNotesMarkerView final : public QWidget {
    Q_OBJECT

public:
    CallNotesMarkerView(CallNotesMarker marker, QColor tint, QWidget* parent = nullptr);

    const CallNotesMarker& marker() const { return marker_; }
    static constexpr double baselineBelowCentre = 4.8;
    double baseline() const { return height() / 2.0 + baselineBelowCentre; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CallNotesMarker marker_;
    QColor tint_;
};

// One note line: its marker, the text with inline styling wrapping under itself, an optional
// quieter detail line, an optional owner with a small avatar and an optional time chip. Marker,
// owner and chip stand on the first text line's baseline, the owner and the chip at the trailing
// side. A passive row: a caller that knows the call wraps it to jump to the transcript.
class CallNotesItem final : public QWidget {
    Q_OBJECT

public:
    // `tint` is the card look's tint, the colour of a plain line's dot.
    CallNotesItem(std::string text, std::optional<bool> checked, std::optional<std::string> owner,
                  std::optional<std::string> said, QColor tint, bool yours, std::vector<CallPeople::Person> people,
                  std::optional<std::string> detail, bool decided, QWidget* parent = nullptr);

    // The note text as styled text: every note line, detail and paragraph of the notes tab reads
    // through it.
    static CallNotesStyledText inlineText(std::string_view text, const QFont& font);

    CallNotesMarkerView* markerView() const { return marker_; }
    CallNotesText* textView() const { return text_; }
    CallNotesText* detailView() const { return detail_; }
    QWidget* ownerView() const { return owner_; }
    CallNotesTimeChip* chip() const { return chip_; }
    // The baseline of the text's first line, in the row's coordinates, and each piece's own.
    double textBaseline() const;
    double markerBaseline() const;
    std::optional<double> ownerBaseline() const;
    std::optional<double> chipBaseline() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Placement {
        QRectF marker, text, detail, owner, chip;
        double baseline = 0;
        double height = 0;
    };
    Placement place(double width) const;

    CallNotesMarkerView* marker_;
    CallNotesText* text_;
    CallNotesText* detail_ = nullptr;
    QWidget* owner_ = nullptr;
    CallNotesTimeChip* chip_ = nullptr;
};

// The line that stands where no notes were written for a stretch of the call.
class CallNotesUnwritten final : public QWidget {
    Q_OBJECT

public:
    CallNotesUnwritten(MeetingNotes::Stretch stretch, std::optional<Date> start, QWidget* parent = nullptr);

    CallNotesText* sentence() const { return sentence_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CallNotesText* sentence_;
};

}  // namespace corvane
