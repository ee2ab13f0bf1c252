#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "Diagnostics/DiagnosticsHealth.hpp"

namespace corvane {

class LookButton;

// One graded row of the health card: a dot, the title, the detail and, for a row with a remedy,
// a chevron; a row with a remedy is a flat button that opens where the fault is fixed.
class DiagnosticsHealthRow final : public QAbstractButton {
    Q_OBJECT
public:
    DiagnosticsHealthRow(DiagnosticsHealth::Row row, QWidget* parent = nullptr);

    const DiagnosticsHealth::Row& row() const { return row_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    DiagnosticsHealth::Row row_;
};

// The health card: "Nothing to report" with the healthy summary, or the count of faults; one row
// per graded item with separators between them; a footer with an optional summary of the computer
// and "Copy a report for support". Made anew from a fresh report each time it is shown.
class LookStatus;

class DiagnosticsHealthView final : public QWidget {
    Q_OBJECT
public:
    using OnOpen = std::function<void(DiagnosticsHealth::Remedy)>;

    DiagnosticsHealthView(DiagnosticsHealth health, std::optional<QString> summary, std::function<void()> onCopy,
                          OnOpen onOpen, QWidget* parent = nullptr);

    const DiagnosticsHealth& health() const { return health_; }
    QString headline() const;
    LookButton* copyButton() const { return copy_; }
    // "Copied" beside the button, once the report went to the clipboard.
    void showCopied();
    LookStatus* copiedStatus() const { return copied_; }

private:
    DiagnosticsHealth health_;
    LookButton* copy_;
    LookStatus* copied_;
};

}  // namespace corvane
