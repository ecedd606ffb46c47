// A value of the language. Scripts see every value as text, but arithmetic
// produces numbers, and writing a number as text (and reading it back in the
// next step) is most of what a loop would cost. A value therefore carries its
// number and writes its text only when someone asks for it.
//
// The text is made only when the value has one: a number that nobody has
// read as text, and the empty value, hold no string at all, so that copying,
// moving and dropping them (which a procedure call does for each argument)
// touches no string.
#pragma once

#include <QString>
#include <cstdint>
#include <new>
#include <utility>

#include "core/textops.h"

namespace vel {

class Value {
  public:
    Value() noexcept = default;
    explicit Value(QString text) : flags_(kText) { new (&s_.text) QString(std::move(text)); }
    explicit Value(double number) noexcept : number_(number), flags_(kNumber) {}
    // A number written in the text: both forms known, the text kept as written.
    Value(QString text, double number) : number_(number), flags_(kText | kNumber) {
        new (&s_.text) QString(std::move(text));
    }
    Value(const Value& other) : number_(other.number_), flags_(other.flags_) {
        if (flags_ & kText) new (&s_.text) QString(other.s_.text);
    }
    Value(Value&& other) noexcept : number_(other.number_), flags_(other.flags_) {
        if (flags_ & kText) new (&s_.text) QString(std::move(other.s_.text));
    }
    Value& operator=(const Value& other) {
        if (this != &other) {
            dropText();
            if (other.flags_ & kText) new (&s_.text) QString(other.s_.text);
            number_ = other.number_;
            flags_ = other.flags_;
        }
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            dropText();
            if (other.flags_ & kText) new (&s_.text) QString(std::move(other.s_.text));
            number_ = other.number_;
            flags_ = other.flags_;
        }
        return *this;
    }
    ~Value() { dropText(); }

    // True when the number is known (computed, or read once from a constant).
    bool isNumber() const { return flags_ & kNumber; }
    // The text form: a number is written as the language writes numbers.
    const QString& text() const {
        if (flags_ & kText) return s_.text;
        return writeText();
    }
    // The text, to be changed in place; the value is a text from now on.
    QString& editText() {
        if (!(flags_ & kText)) writeText();
        flags_ = kText;
        return s_.text;
    }
    // The value becomes this number; its text is written when asked for.
    void setNumber(double number) {
        dropText();
        number_ = number;
        flags_ = kNumber;
    }
    // The number the value reads as (a text that is no number reads as 0).
    double number() const {
        if (flags_ & kNumber) return number_;
        return (flags_ & kText) ? toNumber(s_.text) : 0;
    }

  private:
    enum : std::uint8_t { kText = 1, kNumber = 2 };
    // The text of a value that has none yet: the number written, or nothing.
    const QString& writeText() const {
        new (&s_.text) QString(flags_ & kNumber ? formatNumber(number_) : QString());
        flags_ |= kText;
        return s_.text;
    }
    void dropText() {
        if (flags_ & kText) s_.text.~QString();
    }
    // Holds a string exactly while kText is set.
    union Storage {
        Storage() noexcept {}
        ~Storage() {}
        QString text;
    };
    mutable Storage s_;
    double number_ = 0;
    mutable std::uint8_t flags_ = 0;
};

}  // namespace vel
