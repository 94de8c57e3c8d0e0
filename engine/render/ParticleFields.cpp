// Content fields of ParticleSystem and TrailRenderer. Each settings group is one table field:
//   main = { startLifetime = [1, 2], startSpeed = 3, maxParticles = 500, simulationSpace = "World"
//   } emission = { rateOverTime = 0, bursts = [{ time = 0, count = 200 }] }
#include <engine/core/TypeRegistry.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/ParticleSystem.h>
#include <engine/render/TrailRenderer.h>
#include <engine/render/detail/StructCodec.h>

namespace sl {

// A number, or [min, max].
template <>
struct FieldCodec<FloatRange> {
    static constexpr const char* kind = "number or range";
    static Status Read(const Value& v, FloatRange& out, FieldContext&) {
        // A bare number goes through the one-argument constructor, so startSpeed = 3 needs no
        // list.
        if (v.isNumber()) {
            out = FloatRange(static_cast<float>(v.asDouble()));
            return {};
        }
        // The order of the tests matters: the elements are looked at only once v is known to be a
        // list of exactly two. [1], [1, 2, 3] and ["a", 2] all fall through to the error. The ends
        // are not compared, so [2, 1] is passed on as written.
        if (v.isList() && v.asList().size() == 2 && v.asList()[0].isNumber() &&
            v.asList()[1].isNumber()) {
            out = FloatRange(static_cast<float>(v.asList()[0].asDouble()),
                             static_cast<float>(v.asList()[1].asDouble()));
            return {};
        }
        return detail::Expected("a number or [min, max]", v);
    }
    static Value Write(const FloatRange& r) {
        // Equal ends are written as one number, so [3, 3] in the content comes back as 3, while 1
        // and 2 come back as [1, 2]. Widening to double shows the float's rounding: 0.1 becomes
        // about 0.1000000015.
        if (r.min == r.max)
            return static_cast<double>(r.min);
        return Value::List{static_cast<double>(r.min), static_cast<double>(r.max)};
    }
};

// Makes the codec and the copy support of a settings struct from a single list of members. Builder
// is pasted in where a local named s exists, which is why each use below starts with s.Add; its
// commas all sit inside parentheses, so the preprocessor sees one argument. The table is built on
// first use and shared by Read, Write and Remap, so a member left out of the list is missing from
// all three. The uses must stay in namespace sl, whose templates they specialise, and supply the
// closing semicolon.
#define SL_STRUCT_CODEC(Type, Builder)                                     \
    template <>                                                            \
    struct FieldCodec<Type> {                                              \
        static constexpr const char* kind = "table";                       \
        static const detail::StructFields<Type>& Fields() {                \
            static const detail::StructFields<Type> f = [] {               \
                detail::StructFields<Type> s;                              \
                Builder;                                                   \
                return s;                                                  \
            }();                                                           \
            return f;                                                      \
        }                                                                  \
        static Status Read(const Value& v, Type& out, FieldContext& ctx) { \
            return Fields().Read(v, out, ctx);                             \
        }                                                                  \
        static Value Write(const Type& t) { return Fields().Write(t); }    \
    };                                                                     \
    template <>                                                            \
    struct FieldCopy<Type> {                                               \
        static void Remap(Type& t, const CopyReferences& refs) {           \
            FieldCodec<Type>::Fields().Remap(t, refs);                     \
        }                                                                  \
    }

// Stands before ParticleEmission, whose bursts are made of these tables: C++ requires an explicit
// specialisation to be declared before the first use that would instantiate it. The same holds for
// all the groups and the component registrations further down.
SL_STRUCT_CODEC(ParticleBurst, s.Add("time", &ParticleBurst::time)
                                   .Add("count", &ParticleBurst::count)
                                   .Add("cycles", &ParticleBurst::cycles)
                                   .Add("interval", &ParticleBurst::interval));

// The strings are the keys used in content files and the member pointers say where each value
// goes. A member can be renamed freely, but changing a string breaks files that use the old key.
SL_STRUCT_CODEC(ParticleMain, s.Add("duration", &ParticleMain::duration)
                                  .Add("looping", &ParticleMain::looping)
                                  .Add("startLifetime", &ParticleMain::startLifetime)
                                  .Add("startSpeed", &ParticleMain::startSpeed)
                                  .Add("startSize", &ParticleMain::startSize)
                                  .Add("startColor", &ParticleMain::startColor)
                                  .Add("gravityModifier", &ParticleMain::gravityModifier)
                                  .Add("simulationSpace", &ParticleMain::simulationSpace)
                                  .Add("scalingMode", &ParticleMain::scalingMode)
                                  .Add("maxParticles", &ParticleMain::maxParticles)
                                  .Add("playOnAwake", &ParticleMain::playOnAwake)
                                  .Add("simulationSpeed", &ParticleMain::simulationSpeed));

// For emission = { rateOverTime = 0, bursts = [{ time = 0, count = 200 }] } this table matches the
// outer keys, and the ParticleBurst table above matches time and count within each list item.
SL_STRUCT_CODEC(ParticleEmission, s.Add("enabled", &ParticleEmission::enabled)
                                      .Add("rateOverTime", &ParticleEmission::rateOverTime)
                                      .Add("bursts", &ParticleEmission::bursts));

// The context and the copy references that the macro hands through matter for entries like
// meshRenderer, which refers to something outside the table; radius and the other plain values
// need neither.
SL_STRUCT_CODEC(ParticleShape, s.Add("enabled", &ParticleShape::enabled)
                                   .Add("shapeType", &ParticleShape::shapeType)
                                   .Add("scale", &ParticleShape::scale)
                                   .Add("radius", &ParticleShape::radius)
                                   .Add("meshRenderer", &ParticleShape::meshRenderer)
                                   .Add("randomizeDirection", &ParticleShape::randomizeDirection));

SL_STRUCT_CODEC(ParticleNoise, s.Add("enabled", &ParticleNoise::enabled)
                                   .Add("strength", &ParticleNoise::strength)
                                   .Add("frequency", &ParticleNoise::frequency)
                                   .Add("scrollSpeed", &ParticleNoise::scrollSpeed));

SL_STRUCT_CODEC(ParticleColorOverLifetime, s.Add("enabled", &ParticleColorOverLifetime::enabled)
                                               .Add("start", &ParticleColorOverLifetime::start)
                                               .Add("end", &ParticleColorOverLifetime::end));

// Uses the same keys as the colour group above without a clash, because every struct has a field
// table of its own.
SL_STRUCT_CODEC(ParticleSizeOverLifetime, s.Add("enabled", &ParticleSizeOverLifetime::enabled)
                                              .Add("start", &ParticleSizeOverLifetime::start)
                                              .Add("end", &ParticleSizeOverLifetime::end));

// Like meshRenderer in the shape group, material names something outside the table, so reading it
// depends on the context passed to Read.
SL_STRUCT_CODEC(ParticleRendererSettings,
                s.Add("enabled", &ParticleRendererSettings::enabled)
                    .Add("renderMode", &ParticleRendererSettings::renderMode)
                    .Add("lengthScale", &ParticleRendererSettings::lengthScale)
                    .Add("velocityScale", &ParticleRendererSettings::velocityScale)
                    .Add("material", &ParticleRendererSettings::material));

#undef SL_STRUCT_CODEC

// The pairs below tie the names used in content to numbers, which must match the enumerators'
// values in the header. Reordering an enum there without changing the pairs would make a name such
// as "World" select a different mode.
SL_REGISTER_COMPONENT(ParticleSystem, "ParticleSystem") {
    type.Enum<ParticleSimulationSpace>({{"Local", 0}, {"World", 1}});
    type.Enum<ParticleScalingMode>({{"Hierarchy", 0}, {"Shape", 1}});
    type.Enum<ParticleShapeType>(
        {{"Box", 0}, {"Sphere", 1}, {"MeshRenderer", 2}, {"SkinnedMeshRenderer", 3}});
    type.Enum<ParticleRenderMode>({{"Billboard", 0}, {"Stretch", 1}});
    // Each group is registered as one field, so main = { ... } is read as a whole by the struct
    // codec above. A new setting inside a group belongs in that group's list, a new group here.
    SL_FIELD(main);
    SL_FIELD(emission);
    SL_FIELD(shape);
    SL_FIELD(noise);
    SL_FIELD(colorOverLifetime);
    SL_FIELD(sizeOverLifetime);
    SL_FIELD(renderer);
    SL_FIELD(useAutoRandomSeed);
    SL_FIELD(randomSeed);
    // Makes the method reachable by its name, so the string has to stay the same even if the
    // method is renamed.
    type.Handler("Play", &ParticleSystem::Play);
    type.Handler("Clear", &ParticleSystem::Clear);
}

SL_REGISTER_COMPONENT(TrailRenderer, "TrailRenderer") {
    // TrailRenderer is registered as a kind of Renderer. ParticleSystem has no such line and
    // carries its drawing settings in its own renderer group instead.
    type.Base<Renderer>();
    // These settings are single fields directly on the component, not gathered into tables like
    // those of ParticleSystem, so they need no struct codec.
    SL_FIELD(time);
    SL_FIELD(startWidth);
    SL_FIELD(endWidth);
    SL_FIELD(startColor);
    SL_FIELD(endColor);
    SL_FIELD(minVertexDistance);
    SL_FIELD(emitting);
    type.Handler("Clear", &TrailRenderer::Clear);
}

}  // namespace sl
