#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "CallNotes/MeetingNaming.hpp"
#include "CorvaneApp/Meetings/NamingRules/CallNotesNameDraft.hpp"
#include "Foundation/Date.hpp"

namespace corvane::CallNotesNaming {

// The ground of the naming card.
QColor card();
// The fill of a primary naming button.
QColor primary();

// A full-width rule 1 point high, white at 6 %, between the parts of the naming card.
class Hairline final : public QWidget {
    Q_OBJECT

public:
    explicit Hairline(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The quoted sentence of a voice in quiet text, then an en space and the clock time it was said
// in the said colour, semibold at 10.5 pt × the text scale: rich text for a label.
QString quote(const MeetingNaming::Sketch::Quote& quote, Date startedAt);

}  // namespace corvane::CallNotesNaming
