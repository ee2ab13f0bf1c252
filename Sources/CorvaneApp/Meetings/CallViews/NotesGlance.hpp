#pragma once

#include <QWidget>
#include <string>

#include "Island/IslandNeighbours.hpp"
#include "IslandKit/Views/NotesBreathingDot.hpp"

namespace corvane {

// What the call notes are doing, right of the housing after a call: an icon and a short text.
class CallNotesGlanceView final : public QWidget {
    Q_OBJECT

public:
    explicit CallNotesGlanceView(CallNotesGlance glance, QWidget* parent = nullptr);
    void setGlance(const CallNotesGlance& glance);
    const CallNotesGlance& glance() const { return glance_; }

    // "Notes ready", with the number of to-dos when there are any.
    static std::string ready(int64_t todos);
    // The icon's symbol, whether it is bold, its colour and the text of a glance.
    struct Row {
        const char* symbol;
        bool bold;
        QColor colour;
        QString text;
    };
    static Row row(const CallNotesGlance& glance);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CallNotesGlance glance_;
};

}  // namespace corvane
