// Names the cases of a parameterised test, so that test lists and CTest show
// "Suite.Test/Name" and never a parameter's bytes: a parameter with a `name`
// field is named by it, a number by its value. Characters a test name cannot
// hold become '_'.
//
//   INSTANTIATE_TEST_SUITE_P(Peers, Transfer, ::testing::ValuesIn(kCases), testsupport::ParamName());
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <type_traits>

namespace testsupport {

struct ParamName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        if constexpr (std::is_arithmetic_v<Param>)
            return Clean(std::to_string(info.param));
        else
            return Clean(std::string(info.param.name));
    }

    static std::string Clean(std::string name) {
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    }
};

}  // namespace testsupport
