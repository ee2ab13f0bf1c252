#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane {

// One choice of an agent's multiple-choice question. Its identity is its label.
struct QuestionOption {
    std::string label;
    std::optional<std::string> detail;

    bool operator==(const QuestionOption&) const = default;

    // {"label", "detail"?}; throws JsonTypeError on a missing label or a wrong type.
    nlohmann::json toJson() const;
    static QuestionOption fromJson(const nlohmann::json& value);
};

// One question that an agent asks through its ask-the-user tool.
struct QuestionPrompt {
    std::string question;
    std::optional<std::string> header;
    std::vector<QuestionOption> options;
    bool multiSelect = false;

    bool operator==(const QuestionPrompt&) const = default;

    // {"question", "header"?, "options", "multiSelect"}; throws JsonTypeError on a missing
    // required key or a wrong type.
    nlohmann::json toJson() const;
    static QuestionPrompt fromJson(const nlohmann::json& value);

    // The questions of the tool's input (its "questions" array), malformed ones dropped. Never
    // fails; an input that is not an object gives no questions.
    static std::vector<QuestionPrompt> parseAll(const nlohmann::json& toolInput);
    // The first of parseAll().
    static std::optional<QuestionPrompt> parse(const nlohmann::json& toolInput);
};

// The person's way through the questions of one request, one at a time.
class QuestionWalk final {
public:
    // The result of answering: the walk moved on, or it finished with the reply for the agent.
    struct Outcome {
        struct Next {
            bool operator==(const Next&) const = default;
        };
        struct Finished {
            std::string reply;
            bool operator==(const Finished&) const = default;
        };
        std::variant<Next, Finished> value;

        bool isNext() const { return std::holds_alternative<Next>(value); }
        bool isFinished() const { return std::holds_alternative<Finished>(value); }
        // The reply of a finished walk; nullopt after Next.
        std::optional<std::string> reply() const;
        bool operator==(const Outcome&) const = default;
    };

    explicit QuestionWalk(std::vector<QuestionPrompt> questions);

    const std::vector<QuestionPrompt>& questions() const { return questions_; }
    int64_t step() const { return step_; }
    const std::vector<std::optional<std::string>>& answers() const { return answers_; }

    std::optional<QuestionPrompt> current() const;
    std::optional<std::string> currentAnswer() const;
    bool isLast() const;
    bool canGoBack() const;
    // "%lld of %lld" (localized) with the step and the count; nullopt with fewer than two questions.
    std::optional<std::string> position() const;
    // "label: answer · label: answer" for the answered questions before the current one.
    std::optional<std::string> earlierAnswers() const;
    // Empty while any answer is absent.
    std::map<std::string, std::string> answersByQuestion() const;

    Outcome answer(std::string_view text);
    void back();

    // The reply text for the agent: the single answer as typed, or `"label"="answer", …`.
    static std::string reply(const std::vector<QuestionPrompt>& questions, const std::vector<std::string>& answers);
    // Question text → answer; empty when the lists differ in length, are empty, or two questions
    // share a text.
    static std::map<std::string, std::string> answersByQuestion(const std::vector<QuestionPrompt>& questions,
                                                                const std::vector<std::string>& answers);
    // The question's trimmed header when no other question shares it, else its text.
    static std::string label(const QuestionPrompt& question, const std::vector<QuestionPrompt>& among);
    // Tidied, backslashes and double quotes escaped, in double quotes.
    static std::string quoted(std::string_view text);

    bool operator==(const QuestionWalk&) const = default;

private:
    std::vector<QuestionPrompt> questions_;
    int64_t step_ = 0;
    std::vector<std::optional<std::string>> answers_;
};

}  // namespace corvane

template <>
struct std::hash<corvane::QuestionOption> {
    size_t operator()(const corvane::QuestionOption& option) const noexcept;
};
template <>
struct std::hash<corvane::QuestionPrompt> {
    size_t operator()(const corvane::QuestionPrompt& prompt) const noexcept;
};
