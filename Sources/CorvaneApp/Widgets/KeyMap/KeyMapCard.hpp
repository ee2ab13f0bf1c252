#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// One tip of the shortcut map: a symbol, a title and, at its end, a keycap or a short call to action.
struct KeyMapRow {
    enum class TrailingKind { cap, hint };
    std::string id;
    std::string symbol;
    QString title;
    TrailingKind trailingKind = TrailingKind::hint;
    QString trailing;

    bool operator==(const KeyMapRow&) const = default;

    // The rows to offer: the dictation key when given, the clipboard shortcut when given, and
    // always the shelf drop.
    static std::vector<KeyMapRow> rows(const std::optional<QString>& dictation,
                                       const std::optional<QString>& clipboardKey);
};

// The shortcut map's card: the tips one under another with thin dividers, each with a close button
// when `onClose` is given.
class KeyMapCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowMinimumHeight = 34;

    KeyMapCard(std::vector<KeyMapRow> rows, std::function<void(const std::string&)> onClose, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }

    // The row widgets, in order (one accessible element each).
    QList<QWidget*> rowWidgets() const { return rows_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QWidget*> rows_;
};

}  // namespace corvane
