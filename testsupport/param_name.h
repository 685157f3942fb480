// Names the cases of a parameterised test, so that test lists and CTest show
// "Suite.Test/Name" and never a parameter's bytes: a parameter with a `name`
// field is named by it, a number by its value, a tuple of such parameters
// (::testing::Combine) by their names joined with '_'. Characters a test name
// cannot hold become '_'.
//
//   INSTANTIATE_TEST_SUITE_P(Peers, Transfer, ::testing::ValuesIn(kCases), testsupport::ParamName());
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <tuple>
#include <type_traits>

namespace testsupport {

struct ParamName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return Clean(Name(info.param));
    }

    template <class Param>
    static std::string Name(const Param& param) {
        if constexpr (std::is_arithmetic_v<Param>)
            return std::to_string(param);
        else
            return std::string(param.name);
    }

    template <class... Params>
    static std::string Name(const std::tuple<Params...>& params) {
        std::string name;
        std::apply([&](const auto&... each) { ((name += (name.empty() ? "" : "_") + Name(each)), ...); }, params);
        return name;
    }

    static std::string Clean(std::string name) {
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    }
};

}  // namespace testsupport
