// A value of the language. Scripts see every value as text, but arithmetic
// produces numbers, and writing a number as text (and reading it back in the
// next step) is most of what a loop would cost. A value therefore carries its
// number and writes its text only when someone asks for it.
#pragma once

#include <QString>
#include <cstdint>

#include "core/textops.h"

namespace vel {

class Value {
  public:
    Value() = default;
    explicit Value(QString text) : text_(std::move(text)), flags_(kText) {}
    explicit Value(double number) : number_(number), flags_(kNumber) {}
    // A number written in the text: both forms known, the text kept as written.
    Value(QString text, double number)
        : text_(std::move(text)), number_(number), flags_(kText | kNumber) {}
    Value(const Value&) = default;
    Value(Value&&) noexcept = default;
    Value& operator=(Value&&) noexcept = default;
    // Copy-constructed and moved in: both inline, where QString's copy
    // assignment is a call into the library for every value read.
    Value& operator=(const Value& other) {
        // A number not yet written as text has nothing to share.
        if (other.flags_ == kNumber)
            setNumber(other.number_);
        else if (this != &other)
            *this = Value(other);
        return *this;
    }
    ~Value() = default;

    // True when the number is known (computed, or read once from a constant).
    bool isNumber() const { return flags_ & kNumber; }
    // The text form: a number is written as the language writes numbers.
    const QString& text() const {
        if (!(flags_ & kText)) {
            text_ = formatNumber(number_);
            flags_ |= kText;
        }
        return text_;
    }
    // The text, to be changed in place; the value is a text from now on.
    QString& editText() {
        text();
        flags_ = kText;
        return text_;
    }
    // The value becomes this number; its text is written when asked for.
    void setNumber(double number) {
        text_.clear();
        number_ = number;
        flags_ = kNumber;
    }
    // The number the value reads as (a text that is no number reads as 0).
    double number() const { return (flags_ & kNumber) ? number_ : toNumber(text_); }

  private:
    enum : std::uint8_t { kText = 1, kNumber = 2 };
    mutable QString text_;
    double number_ = 0;
    mutable std::uint8_t flags_ = kText;
};

}  // namespace vel
