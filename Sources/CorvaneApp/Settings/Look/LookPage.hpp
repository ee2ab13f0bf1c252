#pragma once

#include <QScrollArea>
#include <QToolButton>
#include <QWidget>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "CorvaneApp/Services/HelpRules/FeaturePage.hpp"
#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"

class QVBoxLayout;

namespace corvane {

class LookText;
class MotionAnimation;

// "Learn more": nothing for no page, a direct link for one, a menu of the pages' titles for
// several. Opening goes to the desktop's browser; its outcome is not looked at.
class LookLearnMore final : public QToolButton {
    Q_OBJECT
public:
    explicit LookLearnMore(std::vector<FeaturePage> pages, QWidget* parent = nullptr);

    const std::vector<FeaturePage>& pages() const { return pages_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    std::vector<FeaturePage> pages_;
};

// The page title (15 × text scale, semibold) with its learn-more link at the trailing end of the
// line, and the wrapping subtitle (12 × text scale) under it.
class LookPageHeader final : public QWidget {
    Q_OBJECT
public:
    LookPageHeader(const QString& title, const QString& subtitle, std::vector<FeaturePage> learnMore,
                   QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    LookLearnMore* learnMore() const { return learnMore_; }

private:
    LookText* title_;
    LookText* subtitle_;
    LookLearnMore* learnMore_;
};

// The centred "More options" / "Fewer options" button; its chevron points up while open.
class LookMoreButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit LookMoreButton(bool isOpen, QWidget* parent = nullptr);

    bool isOpen() const { return isChecked(); }
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QRect labelRect() const;
    QFont labelFont() const;
};

// The scrolling scaffold of a settings page: the header, the rows 6 apart, and, when the page has
// one, the "More options" part that opens in place. The rows stand in a column at most 560 wide,
// centred, on the settings ground. The open state of the more-options part is the page's own and
// never stored. Rows of searchable settings register here, so that a reveal can scroll to them.
class LookPage : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 560;

    struct Header {
        QString title;
        QString subtitle;
        std::vector<FeaturePage> learnMore;
    };

    // `hasMoreOptions` says whether the page is built with a more-options part, whatever it holds.
    LookPage(Header header, bool hasMoreOptions, bool moreOptionsOpen, std::set<SettingsAnchor> anchorsInMoreOptions,
             QWidget* parent = nullptr);

    // The rows go first, while the page's own record of them still stands.
    ~LookPage() override;

    void addRow(QWidget* row);
    void addMore(QWidget* row);

    LookPageHeader* header() const { return header_; }
    LookMoreButton* moreButton() const { return moreButton_; }
    bool moreOptionsOpen() const;
    void setMoreOptionsOpen(bool open);
    // The rows of the more-options part, in order.
    const std::vector<QWidget*>& moreRows() const { return moreRowList_; }

    // A reveal request names `anchor`: opens the more-options part when the setting lives there.
    void openForReveal(SettingsAnchor anchor);

    void registerAnchor(SettingsAnchor anchor, QWidget* row);
    QWidget* anchorRow(SettingsAnchor anchor) const;
    const std::map<SettingsAnchor, QWidget*>& anchorRows() const { return anchors_; }
    // Scrolls so that the row is in the vertical centre, with the look's motion when animated.
    // False when the page carries no row of that setting.
    bool scrollToAnchor(SettingsAnchor anchor, bool animated);
    bool isScrolling() const;
    // A reveal landed on `anchor` in the shown window: a page whose setting is a field to type in
    // gives it the keyboard here. Nothing by default.
    virtual void landedOn(SettingsAnchor anchor) { (void)anchor; }

    // The controls Tab visits, in reading order: the header's, then each row's from the top (the
    // more-options button before its own rows). The page keeps the window's focus chain in it.
    std::vector<QWidget*> focusOrder() const;

signals:
    // A row became the target of a searchable setting (a rebuilt row takes over its anchor).
    void anchorRegistered(corvane::SettingsAnchor anchor, QWidget* row);

protected:
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void chainFocus();

    QWidget* column_;
    QVBoxLayout* rows_;
    LookPageHeader* header_;
    LookMoreButton* moreButton_ = nullptr;
    QWidget* more_ = nullptr;
    std::vector<QWidget*> moreRowList_;
    std::set<SettingsAnchor> anchorsInMoreOptions_;
    std::map<SettingsAnchor, QWidget*> anchors_;
    MotionAnimation* scroll_;
};

// A plain column of rows on the settings ground, 16 around, 6 apart, for rows shown outside a page.
class LookColumn final : public QWidget {
    Q_OBJECT
public:
    explicit LookColumn(QWidget* parent = nullptr);
    void addRow(QWidget* row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* rows_;
};

}  // namespace corvane
