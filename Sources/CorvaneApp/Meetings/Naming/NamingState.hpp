#pragma once

#include <QObject>
#include <cstdint>
#include <optional>

#include "CorvaneApp/Meetings/NamingRules/CallNotesNameDraft.hpp"

namespace corvane {

// One voice's draft shared by the field and the chips that edit it; the view holding them owns it.
class NameDraftModel final : public QObject {
    Q_OBJECT

public:
    explicit NameDraftModel(CallNotesNameDraft draft = {}, QObject* parent = nullptr)
        : QObject(parent), draft_(std::move(draft)) {}

    const CallNotesNameDraft& draft() const { return draft_; }
    void set(CallNotesNameDraft draft);

Q_SIGNALS:
    void changed();

private:
    CallNotesNameDraft draft_;
};

// Which voice's name field has the keyboard focus, shared by every field of one holder.
class NameFieldFocus final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const std::optional<int64_t>& value() const { return value_; }
    void set(std::optional<int64_t> value);

Q_SIGNALS:
    void changed();

private:
    std::optional<int64_t> value_;
};

}  // namespace corvane
