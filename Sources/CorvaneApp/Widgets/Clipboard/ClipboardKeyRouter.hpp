#pragma once

#include <QObject>
#include <QPointer>

namespace corvane {

class ClipboardWidgetModel;

// The clipboard's keyboard while its tab shows: an event filter on the application that hands every
// key press reaching one of our windows to the model first and swallows the keys it used. The model
// owns one for the length of its keyboard session. Main thread only.
class ClipboardKeyRouter final : public QObject {
    Q_OBJECT
public:
    explicit ClipboardKeyRouter(ClipboardWidgetModel& model);
    ~ClipboardKeyRouter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<ClipboardWidgetModel> model_;
};

}  // namespace corvane
