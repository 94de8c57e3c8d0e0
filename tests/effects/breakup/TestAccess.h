/*
 * Gives tests direct access to the private working state of the two break-up components. A call to
 * Working() picks the Of() overload for the component's type, and that returns a struct of
 * references bound to the component's own members. Nothing is copied: a read sees the value of
 * that moment, and an assignment changes the component itself. The component must outlive any use
 * of the struct.
 */
#pragma once
// The break-up effect's working state for tests. flurrix and particleHomecoming keep it private
// and name TestAccess their friend; a test reads or sets it by reference through Working():
//   EXPECT_EQ(Working(fx)._PS_clones.size(), 2u);
#include <effects/breakup/flurrix.h>
#include <effects/breakup/particleHomecoming.h>

namespace breakup {

// The friendship covers this struct and the structs nested in it, but not free functions.
// Working() therefore has to go through Of(), and code that names a private member belongs in
// here.
struct TestAccess {
    // decltype takes each member's declared type, so a changed type in flurrix needs no edit here,
    // while a renamed or removed member stops the build.
    struct flurrixState {
        decltype(flurrix::_orgTimeScale)& _orgTimeScale;
        decltype(flurrix::_componentTypes)& _componentTypes;
        decltype(flurrix::_renderers)& _renderers;
        decltype(flurrix::_UI_images)& _UI_images;
        decltype(flurrix::_UI_texts)& _UI_texts;
        decltype(flurrix::_colliders)& _colliders;
        decltype(flurrix::_UI_canvases)& _UI_canvases;
        decltype(flurrix::_orgObjectLayers)& _orgObjectLayers;
        decltype(flurrix::_disperseCameraClone)& _disperseCameraClone;
        decltype(flurrix::_disperseCamera)& _disperseCamera;
        decltype(flurrix::_viewRect)& _viewRect;
        decltype(flurrix::_viewRectDownsampled)& _viewRectDownsampled;
        decltype(flurrix::_renderTexture)& _renderTexture;
        decltype(flurrix::_screenCapture1)& _screenCapture1;
        decltype(flurrix::_screenCapture2)& _screenCapture2;
        decltype(flurrix::_PS_clones)& _PS_clones;
        decltype(flurrix::_PS_components)& _PS_components;
        decltype(flurrix::_PSM_mains)& _PSM_mains;
        decltype(flurrix::_particleHomecomings)& _particleHomecomings;
        decltype(flurrix::_PS_orgGravity)& _PS_orgGravity;
        decltype(flurrix::_materials)& _materials;
        decltype(flurrix::_orgColorRGBA)& _orgColorRGBA;
        decltype(flurrix::_orgColorAlpha)& _orgColorAlpha;
        decltype(flurrix::_audioClone)& _audioClone;
        decltype(flurrix::_audio)& _audio;
        decltype(flurrix::_FOMifGroup)& _FOMifGroup;
        decltype(flurrix::_materialChangeCondition)& _materialChangeCondition;
        decltype(flurrix::_fadeStarted)& _fadeStarted;
    };
    // The same arrangement for the homing component. Tests can read positionDiff while it steers,
    // for instance.
    struct particleHomecomingState {
        decltype(particleHomecoming::m_System)& m_System;
        decltype(particleHomecoming::m_Particles)& m_Particles;
        decltype(particleHomecoming::startPosition)& startPosition;
        decltype(particleHomecoming::startId)& startId;
        decltype(particleHomecoming::numParticlesAlive)& numParticlesAlive;
        decltype(particleHomecoming::t)& t;
        decltype(particleHomecoming::positionDiff)& positionDiff;
    };

    // The references are filled by position, so this list must keep the order of the fields in
    // flurrixState. Swapping two entries of the same type would still compile and quietly hand out
    // the wrong member. The pointer must not be null, since each entry dereferences it.
    static flurrixState Of(flurrix* fx) {
        return {fx->_orgTimeScale,
                fx->_componentTypes,
                fx->_renderers,
                fx->_UI_images,
                fx->_UI_texts,
                fx->_colliders,
                fx->_UI_canvases,
                fx->_orgObjectLayers,
                fx->_disperseCameraClone,
                fx->_disperseCamera,
                fx->_viewRect,
                fx->_viewRectDownsampled,
                fx->_renderTexture,
                fx->_screenCapture1,
                fx->_screenCapture2,
                fx->_PS_clones,
                fx->_PS_components,
                fx->_PSM_mains,
                fx->_particleHomecomings,
                fx->_PS_orgGravity,
                fx->_materials,
                fx->_orgColorRGBA,
                fx->_orgColorAlpha,
                fx->_audioClone,
                fx->_audio,
                fx->_FOMifGroup,
                fx->_materialChangeCondition,
                fx->_fadeStarted};
    }
    static particleHomecomingState Of(particleHomecoming* h) {
        return {h->m_System,          h->m_Particles, h->startPosition, h->startId,
                h->numParticlesAlive, h->t,           h->positionDiff};
    }
};

// The struct is returned by value, yet Working(fx)._PS_clones stays usable after the temporary is
// gone, because the reference leads to the component's member and not into the struct.
inline TestAccess::flurrixState Working(flurrix* fx) {
    return TestAccess::Of(fx);
}
inline TestAccess::particleHomecomingState Working(particleHomecoming* h) {
    return TestAccess::Of(h);
}

}  // namespace breakup
