/*
 * Translates car settings between a content table and CarSettings. Read looks up each key in a
 * table of number fields, then tries the two settings that are not plain numbers, and hands over
 * the result only when every entry has passed. Write walks the same tables the other way, so a new
 * number needs just its member and one row in kNumbers to be read, range-checked, written and
 * named in the error for unknown keys.
 */
#include <kit/vehicle/CarSettings.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>

namespace sl {

namespace {

using vehicle::CarSettings;
using vehicle::DriveWheels;

// The member pointer lets one loop reach the same setting in whichever CarSettings it is given. A
// row that leaves out min and max gets the whole finite float range.
struct NumberField {
    const char* name;
    float CarSettings::*member;
    // Every setting is finite; these few have a range the simulation needs (a car of no mass,
    // a wheel of no radius and a top speed of zero break the physics or divide by zero).
    float min = -std::numeric_limits<float>::max();
    float max = std::numeric_limits<float>::max();
};

// Row order sets the order in which Write emits the numbers and KnownNames lists them; Read does
// not depend on it. Names must match a content key exactly.
constexpr std::array kNumbers{
    NumberField{"mass", &CarSettings::mass, 1.0f, 100000.0f},
    NumberField{"wheelRadius", &CarSettings::wheelRadius, 0.05f, 5.0f},
    NumberField{"wheelBase", &CarSettings::wheelBase},
    NumberField{"trackWidth", &CarSettings::trackWidth},
    NumberField{"wheelHeight", &CarSettings::wheelHeight},
    NumberField{"suspensionRestLength", &CarSettings::suspensionRestLength},
    NumberField{"suspensionTravel", &CarSettings::suspensionTravel},
    NumberField{"suspensionStiffness", &CarSettings::suspensionStiffness},
    NumberField{"suspensionCompression", &CarSettings::suspensionCompression},
    NumberField{"suspensionRelaxation", &CarSettings::suspensionRelaxation},
    NumberField{"maxSuspensionForce", &CarSettings::maxSuspensionForce},
    NumberField{"engineForce", &CarSettings::engineForce},
    NumberField{"reverseForce", &CarSettings::reverseForce},
    NumberField{"brakeForce", &CarSettings::brakeForce},
    NumberField{"handbrakeForce", &CarSettings::handbrakeForce},
    NumberField{"handbrakeRearGrip", &CarSettings::handbrakeRearGrip, 0.0f, 1.0f},
    NumberField{"handbrakeSteerAccel", &CarSettings::handbrakeSteerAccel},
    NumberField{"handbrakeYawRate", &CarSettings::handbrakeYawRate, 0.1f, 100.0f},
    NumberField{"coastBrake", &CarSettings::coastBrake},
    NumberField{"topSpeed", &CarSettings::topSpeed, 1.0f, 300.0f},
    NumberField{"reverseTopSpeed", &CarSettings::reverseTopSpeed, 0.0f, 300.0f},
    NumberField{"maxSteer", &CarSettings::maxSteer},
    NumberField{"highSpeedSteer", &CarSettings::highSpeedSteer},
    NumberField{"steerLateralAccel", &CarSettings::steerLateralAccel},
    NumberField{"steerTime", &CarSettings::steerTime},
    NumberField{"steerReturnTime", &CarSettings::steerReturnTime},
    NumberField{"steerSpeed", &CarSettings::steerSpeed},
    NumberField{"frictionSlip", &CarSettings::frictionSlip},
    NumberField{"rollInfluence", &CarSettings::rollInfluence},
    NumberField{"antiRoll", &CarSettings::antiRoll},
    NumberField{"downforce", &CarSettings::downforce},
    NumberField{"groundRollStiffness", &CarSettings::groundRollStiffness},
    NumberField{"groundRollDamping", &CarSettings::groundRollDamping},
    NumberField{"airAngularDamping", &CarSettings::airAngularDamping},
    NumberField{"selfRighting", &CarSettings::selfRighting},
    NumberField{"airControl", &CarSettings::airControl},
    NumberField{"flipRecoveryDelay", &CarSettings::flipRecoveryDelay},
};

// A new DriveWheels value needs a row here and a larger count: without the row Read refuses its
// name and Write leaves the "drive" key out.
constexpr std::array<std::pair<const char*, DriveWheels>, 3> kDrives{
    {{"rear", DriveWheels::Rear}, {"front", DriveWheels::Front}, {"all", DriveWheels::All}}};

// The two names spelled out here are the ones Read handles outside kNumbers, so a further special
// key has to be added in both places.
std::string KnownNames() {
    std::string names = "centerOfMassOffset, drive";
    for (const auto& f : kNumbers) names += std::string(", ") + f.name;
    return names;
}

}  // namespace

Status FieldCodec<CarSettings>::Read(const Value& v, CarSettings& out, FieldContext& ctx) {
    if (!v.isTable())
        return detail::Expected("a table of car settings", v);
    // Work goes on in a copy that starts from the caller's values: names missing from the table
    // keep what `out` held, and an error on any entry leaves `out` as it was, even when earlier
    // entries were good.
    CarSettings s = out;
    for (const auto& entry : v.asTable()) {
        // Named references rather than a structured binding: lambdas below capture them.
        const auto& key = entry.first;
        const auto& value = entry.second;
        auto field = std::find_if(kNumbers.begin(), kNumbers.end(),
                                  [&](const NumberField& f) { return key == f.name; });
        if (field != kNumbers.end()) {
            if (Status st = FieldCodec<float>::Read(value, s.*(field->member), ctx); !st)
                return Error{key + ": " + st.error()};
            const float read = s.*(field->member);
            // Both limits are allowed values: a mass of 1 passes, 0.5 is refused. The refused
            // number is already in `s`, which is dropped on return.
            if (read < field->min || read > field->max) {
                return Error{key + ": expected a number from " + detail::FormatNumber(field->min) +
                             " to " + detail::FormatNumber(field->max) + ", found " +
                             detail::FormatNumber(read)};
            }
            continue;
        }
        if (key == "centerOfMassOffset") {
            if (Status st = FieldCodec<glm::vec3>::Read(value, s.centerOfMassOffset, ctx); !st)
                return Error{key + ": " + st.error()};
            continue;
        }
        if (key == "drive") {
            // A value that is not a string matches no row, so it ends in the same error as an
            // unknown word. The isString test comes first so that asString is asked only of a
            // string.
            auto drive = std::find_if(kDrives.begin(), kDrives.end(), [&](const auto& d) {
                return value.isString() && value.asString() == d.first;
            });
            if (drive == kDrives.end())
                return Error{"drive: expected \"rear\", \"front\" or \"all\""};
            s.drive = drive->second;
            continue;
        }
        return Error{"unknown car setting '" + key + "' (known: " + KnownNames() + ")"};
    }
    out = s;
    return {};
}

// Every number is written, defaults included, so reading the table back does not depend on what
// the target held before.
Value FieldCodec<CarSettings>::Write(const CarSettings& s) {
    Value::Table t;
    for (const auto& f : kNumbers) t.emplace_back(f.name, Value(s.*(f.member)));
    t.emplace_back("centerOfMassOffset", FieldCodec<glm::vec3>::Write(s.centerOfMassOffset));
    for (const auto& d : kDrives) {
        if (d.second == s.drive)
            t.emplace_back("drive", Value(d.first));
    }
    return t;
}

}  // namespace sl
