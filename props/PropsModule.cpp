/*
 * Adds the course components, the empty IncreaseSpeed marker included, to the given registry.
 */
#include <props/PropsModule.h>

#include <props/Car.h>
#include <props/MotionScripts.h>
#include <props/ShaskaDetection.h>
#include <props/TimeSpeed.h>

void RegisterProps(sl::Registry& registry) {
    registry
        .Add<Car, LookAt, RotateWheel, CameraRotate, ShaskaDetection, TimeSpeed, IncreaseSpeed>();
}
