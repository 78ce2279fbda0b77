// The toy's own settings file: its text, and what broken or strange values read as.
#include <gtest/gtest.h>

#include <string>

#include "markup/toy_settings.h"

namespace {

TEST(ToySettings, TextReadsBackToTheSameSettings) {
    const ToySettings settings{true, ScreenPlace{334, -20}, ScreenPlace{1900, 5}, false};
    EXPECT_EQ(ToySettingsText(settings),
              "car-size=smaller\ncar-x=334\ncar-y=-20\npanel-x=1900\npanel-y=5\nunder-full-screen=show\n");
    EXPECT_EQ(ParseToySettings(ToySettingsText(settings)), settings);
    EXPECT_EQ(ParseToySettings(ToySettingsText(ToySettings{})), ToySettings{});
}

TEST(ToySettings, WhatIsNotAValueOfItsKeyLeavesTheDefault) {
    const struct {
        std::string text;
        ToySettings expected;
    } cases[] = {
        {"", {}},
        {"car-size=huge\npanel-x=10\n", {}},                                     // half a place is none
        {"car-size=smaller\r\npanel-x=10\r\npanel-y=20\r\n", {true, {}, ScreenPlace{10, 20}}},
        {"car-x=12px\ncar-y=3\n", {}},                                           // not a whole number
        {"car-x=99999999999\ncar-y=3\n", {}},                                    // beyond any screen
        {"car-x=65537\ncar-y=3\npanel-x=-65536\npanel-y=0\n", {false, {}, ScreenPlace{-65536, 0}}},
        {"garbage\n=\ncar-x= 4\ncar-y=4\nCAR-SIZE=smaller\n", {}},
        {"car-x=1\ncar-y=2\ncar-x=3\n", {false, ScreenPlace{3, 2}, {}}},         // the last one counts
        {std::string(1 << 20, 'x'), {}},
        {"under-full-screen=show\n", {false, {}, {}, false}},
        {"under-full-screen=no\n", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseToySettings(c.text), c.expected) << c.text;
}

}  // namespace
