// The car's named frames that the program addresses by number: the picking list,
// the bone table and the part motions rely on exactly these numbers, which follow
// from the order in which the loader walks the car file.
#pragma once

#include <array>
#include <string_view>

#include "models/model.h"

namespace make_models {

struct NumberedFrame {
    int number;
    std::string_view name;
};

inline constexpr std::array CAR_FRAME_TABLE{
    NumberedFrame{0, "ZEPHRA"},               // root; the flight writes its matrix
    NumberedFrame{1, "ZEP_SCENE_ROOT"},       // bone 0
    NumberedFrame{3, "ZEP_LEFT_DOOR"},        // roll, hinge along the roof
    NumberedFrame{4, "ZEP_RIGHT_DOOR"},       // roll
    NumberedFrame{101, "LEFT_DOOR_SHELL"},    // picked as the left door
    NumberedFrame{100, "RIGHT_DOOR_SHELL"},   // picked as the right door
    NumberedFrame{35, "LF_WING"},             // wing pivots: roll about the root
    NumberedFrame{52, "RF_WING"},
    NumberedFrame{68, "LB_WING"},
    NumberedFrame{84, "RB_WING"},
    NumberedFrame{9, "RB_WING_ROOT"},         // more wing parts that picking hits
    NumberedFrame{10, "LB_WING_ROOT"},
    NumberedFrame{11, "RF_WING_ROOT"},
    NumberedFrame{12, "LF_WING_ROOT"},
    NumberedFrame{36, "LF_NACELLE"},          // nacelle pivots: pitch about the mount
    NumberedFrame{53, "RF_NACELLE"},
    NumberedFrame{69, "LB_NACELLE"},
    NumberedFrame{85, "RB_NACELLE"},
    NumberedFrame{37, "LF_PYLON"},            // nacelle parts that picking hits
    NumberedFrame{47, "LF_COWL"},
    NumberedFrame{58, "RF_COWL"},
    NumberedFrame{60, "RF_INTAKE_LIP"},
    NumberedFrame{75, "LB_COWL"},
    NumberedFrame{77, "LB_INTAKE_LIP"},
    NumberedFrame{91, "RB_COWL"},
    NumberedFrame{93, "RB_INTAKE_LIP"},
    NumberedFrame{88, "RB_FAN"},              // spins about its z axis
    NumberedFrame{72, "LB_FAN"},              // spins about its z axis
    NumberedFrame{50, "LF_FAN"},              // spins about its y axis
    NumberedFrame{55, "RF_FAN"},              // spins about its y axis
    NumberedFrame{92, "RB_FAN_DUCT"},         // clicked to spin 88, 72, 50, 55
    NumberedFrame{76, "LB_FAN_DUCT"},
    NumberedFrame{42, "LF_FAN_DUCT"},
    NumberedFrame{59, "RF_FAN_DUCT"},
    NumberedFrame{14, "REAR_HATCH"},          // group C: pitch about the front edge
    NumberedFrame{15, "LEFT_FIN"},            // group C: roll out about the outer edge
    NumberedFrame{16, "RIGHT_FIN"},
    NumberedFrame{26, "REAR_SPOILER"},        // group C: rises slowly
    NumberedFrame{33, "BOOSTER"},             // group C: rises fast in its mount's scale
    NumberedFrame{13, "REAR_BAY"},            // group C parts that picking hits
    NumberedFrame{32, "BOOSTER_MOUNT"},
};

inline constexpr std::string_view CAR_TAIL_LIGHTS = "TAIL_LIGHTS";

// Height of the car's underside below its origin.
inline constexpr float CAR_UNDERSIDE = -2.874f;

}  // namespace make_models
