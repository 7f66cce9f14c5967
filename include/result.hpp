// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The two ways a step says how it went. What reads or parses gives back a
// Result: its value, or the reason there is none; what changes something,
// a Result<void>: done, or the reason it is not. What plans or switches
// gives back an Outcome: whether it worked, and the words to say about it.
// Neither prints: only a program's main says things and ends the process.
#pragma once
#include <optional>
#include <string>
#include <utility>

// A value, or the reason (a message naming the path or value and what went
// wrong) why there is none.
template <typename T>
class Result {
public:
    Result(T value) : mValue(std::move(value)) {}

    // No value, for `reason`.
    static Result failure(std::string reason)
    {
        Result result;
        result.mReason = std::move(reason);
        return result;
    }

    bool ok() const { return mValue.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *mValue; }
    T& value() & { return *mValue; }
    T&& value() && { return std::move(*mValue); }
    const T& operator*() const& { return *mValue; }
    const T* operator->() const { return &*mValue; }
    // "" when there is a value.
    const std::string& reason() const { return mReason; }

private:
    Result() = default;
    std::optional<T> mValue;
    std::string mReason;
};

// What a step that changes something (writes a file, takes a lock, opens
// the display) gives back: done, or the reason it is not (naming the path
// or value and what went wrong); the caller words it for the user.
template <>
class Result<void> {
public:
    Result() = default;

    // Not done, for `reason`.
    static Result failure(std::string reason)
    {
        Result result;
        result.mFailed = true;
        result.mReason = std::move(reason);
        return result;
    }

    bool ok() const { return !mFailed; }
    explicit operator bool() const { return ok(); }
    // "" when it was done.
    const std::string& reason() const { return mReason; }

private:
    bool mFailed = false;
    std::string mReason;
};

// Whether a step of planning or switching worked, and what main is to say
// on standard error about it (whole lines, each ending in a newline; may be
// set when it worked too).
struct Outcome {
    bool ok = true;
    std::string message;

    static Outcome failure(std::string message) { return {false, std::move(message)}; }
    static Outcome success(std::string message = {}) { return {true, std::move(message)}; }
    explicit operator bool() const { return ok; }
};
