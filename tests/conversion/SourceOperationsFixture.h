#pragma once

// The held source and its conversion, driven as the window drives them, with a message box
// that keeps what it was asked to show.

#include "TestFiles.h"
#include "conversion/SourceOperations.h"

#include <string>
#include <vector>

namespace testing_support {

inline constexpr char notPocketWord[] = "This file is not \"Pocket PC Word\" format!";

class SourceOperationsTest : public TempDirTest {
protected:
    // Converts with a message box that keeps what it was asked to show.
    void convert(const conversion::TConvertOptions& options = {}) {
        operations.Convert([this](const std::string& text) { shown.push_back(text); }, options);
    }

    // The message of the error that converting raises, or "" when it raises none.
    template <typename Error>
    std::string convertError(const conversion::TConvertOptions& options = {}) {
        try {
            convert(options);
        } catch (const Error& error) {
            return error.Message();
        }
        return "";
    }

    std::string heldName() const {
        return operations.HoldsSource() ? operations.HeldFileName() : "(none)";
    }

    conversion::TSourceOperations operations;
    std::vector<std::string> shown;
};

} // namespace testing_support
