#pragma once

#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallsPageRules.hpp"
#include "MeetingStore/CallPeople.hpp"

class QHBoxLayout;
class QLabel;
class QStackedWidget;

namespace corvane {

class CallNotesOfferButton;

class CallNotesTabs;
class CallNotesTool;
class CallTranscript;

// The Notes tab of one call: the waiting message, or the page's pieces in order. The pieces' own
// views (notices, the no-model page, cards, the closing block) come from `pieceView` when one is
// set; otherwise each piece shows as its plain text.
class CallNotesPage final : public QWidget {
    Q_OBJECT
public:
    using PieceView =
        std::function<QWidget*(const CallNotesLibrary::Call& call, const CallNotesPageRules::Piece& piece,
                               const CallNotesOffers& offers, CallNotesLibrary& library, QWidget* parent)>;
    static PieceView& pieceView();

    CallNotesPage(CallNotesLibrary& library, const CallNotesLibrary::Call& call, QWidget* parent = nullptr);
    static std::vector<CallNotesPageRules::Piece> pieces(const CallNotesLibrary::Call& call,
                                                         const CallNotesOffers& offers);
    static CallNotesOffers offersOf(const CallNotesLibrary& library, const CallNotesLibrary::Call& call);
    // The Stop under "The notes are still being written", while they are.
    CallNotesOfferButton* stopButton() const { return stop_; }

private:
    CallNotesOfferButton* stop_ = nullptr;
};

// The reading card of a recording being read: title and percent, the bar, the steps, the time left
// with the stop button, and the lines heard so far.
class CallNotesReading final : public QWidget {
    Q_OBJECT
public:
    CallNotesReading(const RecordingReading& reading, std::function<void()> stop, QWidget* parent = nullptr);
};

// The call header: tile, title, meta line, the tabs with the live chip, and the tools in the widest
// of their three forms that fits.
// The header's meta line: day and time, length, origin, then up to four overlapping avatars and the
// people line, each item at its natural width; digits keep one width.
class CallNotesMetaLine final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setItems(std::vector<CallsPageRules::MetaItem> items, std::vector<CallPeople::Person> people,
                  std::optional<std::string> line);
    QString text() const;
    QSize sizeHint() const override;

    // What fits in a width: the items kept from the first (the last one maybe shortened with an
    // ellipsis), whether the avatars show, and the people line as drawn (shortened the same way).
    // Nothing is ever cut without an ellipsis; the avatars go first, then the items from the end,
    // so that the people stay readable.
    struct Fit {
        std::vector<QString> items;
        bool avatars = false;
        std::optional<QString> people;
    };
    Fit fit(double width) const;
    // The words the line shows now, as `text()` gives them all.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double avatarsWidth() const;
    void updateToolTip();

    std::vector<CallsPageRules::MetaItem> items_;
    std::vector<CallPeople::Person> people_;
    std::optional<std::string> line_;
};

class CallNotesHeader final : public QWidget {
    Q_OBJECT
public:
    CallNotesHeader(CallNotesLibrary& library, std::function<bool()> reduceMotion, QWidget* parent = nullptr);
    void show(const CallNotesLibrary::Call& call, bool live);
    const std::vector<CallNotesTool*>& tools() const { return tools_; }
    CallsPageRules::ToolForm form() const { return form_; }
    CallNotesTabs* tabs() const { return tabs_; }
    QString title() const;
    QString meta() const;
    QLabel* titleLabel() const { return title_; }
    CallNotesMetaLine* metaLine() const { return meta_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeTools();
    void buildTools(CallsPageRules::ToolForm form);
    double formWidth(CallsPageRules::ToolForm form) const;
    void act(CallsPageRules::ToolKind kind, bool fromKeyboard);

    CallNotesLibrary& library_;
    std::function<bool()> reduceMotion_;
    CallNotesLibrary::Call call_;
    bool live_ = false;
    QWidget* tile_ = nullptr;
    QLabel* title_;
    QString fullTitle_;  // the title whole; the label shows it on one line, cut to its width
    CallNotesMetaLine* meta_;
    CallNotesTabs* tabs_;
    QLabel* liveChip_;
    QWidget* toolRow_;
    std::vector<CallsPageRules::Tool> toolList_;
    std::vector<CallNotesTool*> tools_;
    CallsPageRules::ToolForm form_;
    QTimer lengthTick_;
};

// The right side of the Calls page: the header over the chosen tab's content (or the reading card
// while the call's recording is being read).
class CallNotesDetail final : public QWidget {
    Q_OBJECT
public:
    CallNotesDetail(CallNotesLibrary& library, std::function<bool()> reduceMotion, QWidget* parent = nullptr);
    void show(const CallNotesLibrary::Call& call, bool live);
    CallNotesHeader* header() const { return header_; }
    CallTranscript* transcript() const { return transcript_; }
    QWidget* content() const;

    // Where the keyboard was in the notes: the focused stop's place among the stops and the names
    // of it and every stop after it.
    struct KeptFocus {
        int index = 0;
        std::vector<QString> names;
    };
    // The Tab stops inside `holder`, in focus order.
    static std::vector<QWidget*> tabStops(QWidget* holder);
    static std::optional<KeptFocus> keepFocus(QWidget* holder, QWidget* focused);
    // The stop of `holder` that takes the kept focus.
    static QWidget* findFocus(QWidget* holder, const KeptFocus& kept);

private:
    void fill();
    CallNotesLibrary& library_;
    std::function<bool()> reduceMotion_;
    CallNotesLibrary::Call call_;
    bool live_ = false;
    CallNotesHeader* header_;
    QStackedWidget* body_;
    CallTranscript* transcript_;
    QScrollArea* scroll_;
    std::string shownKey_;
};

}  // namespace corvane
