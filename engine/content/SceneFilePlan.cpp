/*
 * Turns one content file, or a text, into objects in two stages. Step or PrepareAll drives DoUnit
 * through opening, expanding and checking, while a SceneReader fills the plan's model and error
 * list and CheckNode tries each field value without making objects in the engine. Finish then
 * settles whether the plan is ready or failed. Build works on a ready plan alone: it creates the
 * objects from the model and reads the same field values again, this time into the real
 * components. It leaves the model as it is, so one plan can be built many times.
 */
#include <engine/content/SceneFilePlan.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <map>
#include <unordered_set>

#include <engine/content/internal/SceneReader.h>
#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>

namespace sl {

using content::ComponentPlan;
using content::FieldSet;
using content::NodePlan;
using content::SceneModel;

namespace {

// The place to point at for a codec's message: "item 2: ..." names an item of a list.
SourceLocation Pinpoint(const Value& value, const std::string& message) {
    const Value* at = &value;
    std::string_view rest = message;
    constexpr std::string_view kItem = "item ";
    // Follows nested prefixes: "item 2: item 0: expected a number" leads to the third item of the
    // list and then to the first item of that one.
    while (rest.substr(0, kItem.size()) == kItem && at->isList()) {
        rest.remove_prefix(kItem.size());
        size_t digits = 0;
        size_t index = 0;
        // Stopping at nine digits keeps the index from overflowing, even where size_t has 32 bits.
        while (digits < rest.size() && digits < 9 && rest[digits] >= '0' && rest[digits] <= '9') {
            index = index * 10 + static_cast<size_t>(rest[digits] - '0');
            ++digits;
        }
        // A prefix that is malformed or names an item past the end stops the walk; the last value
        // reached still gives a useful place.
        if (digits == 0 || index >= at->asList().size() || rest.substr(digits, 2) != ": ")
            break;
        at = &at->asList()[index];
        rest.remove_prefix(digits + 2);
    }
    return at->location;
}

std::string NotFound(const SceneModel& model, int scope, const std::string& written) {
    const content::Scope& s = model.scopes[static_cast<size_t>(scope)];
    if (s.rootName.empty())
        return "expected the path of a node in this scene, found '" + written + "'";
    return "expected the path of a node in " + s.file + ", starting with its root '" + s.rootName +
           "', found '" + written + "'";
}

Result<std::shared_ptr<Asset>> LoadAssetValue(Assets& assets, std::type_index kind,
                                              const Value& reference) {
    if (!reference.isString()) {
        return Error{
            std::string("expected an asset path (a string, relative to content/), found ") +
            reference.KindName()};
    }
    return assets.Load(kind, reference.asString());
}

}  // namespace

struct SceneFilePlan::Impl {
    // Phases move forward only. Ready and Failed are the two ends, where DoUnit does nothing more.
    enum class Phase { Open, Expand, Check, Ready, Failed };

    // Reads field values before any object exists: references must name nodes of the file (with
    // the component wanted) and assets must load, but nothing is built.
    struct CheckContext final : FieldContext {
        Impl& plan;
        // Index into model.scopes, set before each field is read: the fields of one component may
        // have been written in different files, and a path is looked up within its own scope.
        int scope = 0;
        explicit CheckContext(Impl& p) : plan(p) {}

        Result<Object*> ResolveObject(const Value& reference) override {
            auto node = plan.Lookup(scope, reference);
            if (!node)
                return Error{node.error()};
            // Null without an error means the reference holds; there is no object to hand out yet.
            return static_cast<Object*>(nullptr);
        }
        Result<Component*> ResolveComponent(const Value& reference, std::type_index type,
                                            bool (*matches)(const Component&)) override {
            auto node = plan.Lookup(scope, reference);
            if (!node)
                return Error{node.error()};
            // The target failed to read and has its own error, so a second one here would only
            // repeat the cause.
            if (node.value() < 0)
                return static_cast<Component*>(nullptr);
            const NodePlan& n = plan.model.nodes[static_cast<size_t>(node.value())];
            for (const ComponentPlan& c : n.components) {
                // IsA answers from the type's registration. `matches` needs a live component to
                // ask, so a scratch one is made when IsA says no.
                if (c.type->IsA(type) || matches(plan.Scratch(*c.type)))
                    return static_cast<Component*>(nullptr);
            }
            // Null when the wanted type is not registered; the message then falls back to a
            // general word.
            const ComponentType* wanted = plan.engine.types().Find(type);
            return Error{"expected a node with a component of type " +
                         (wanted ? wanted->name : std::string("wanted")) + ", found '" +
                         reference.asString() + "' without one"};
        }
        Result<std::shared_ptr<Asset>> LoadAsset(std::type_index kind,
                                                 const Value& reference) override {
            auto asset = LoadAssetValue(plan.engine.assets(), kind, reference);
            if (asset)
                plan.assets.push_back(asset.value());
            return asset;
        }
        bool checkOnly() const override { return true; }
        const TypeRegistry* types() const override { return &plan.engine.types(); }
    };

    // Resolves references to the objects just made for the nodes.
    struct BuildContext final : FieldContext {
        Engine& engine;
        const SceneModel& model;
        // Parallel to model.nodes: the index of a node is also the index of its object. Build must
        // fill it before the first field is read.
        const std::vector<Object*>& objects;
        int scope = 0;
        BuildContext(Engine& e, const SceneModel& m, const std::vector<Object*>& o)
            : engine(e), model(m), objects(o) {}

        Result<Object*> ResolveObject(const Value& reference) override {
            if (!reference.isString())
                return Error{std::string("expected an object path, found ") + reference.KindName()};
            int index = model.Find(model.GlobalPath(scope, reference.asString()));
            if (index < 0)
                return Error{NotFound(model, scope, reference.asString())};
            return objects[static_cast<size_t>(index)];
        }
        Result<std::shared_ptr<Asset>> LoadAsset(std::type_index kind,
                                                 const Value& reference) override {
            return LoadAssetValue(engine.assets(), kind, reference);
        }
        const TypeRegistry* types() const override { return &engine.types(); }
    };

    explicit Impl(Engine& e) : engine(e) {}

    Engine& engine;  // its types read the file, its assets load what the file names
    Kind kind = Kind::Scene;
    std::filesystem::path file;
    bool fromText = false;
    // Moved into the reader when the plan opens, so it is empty from then on.
    std::string text;
    std::string textName;

    Phase phase = Phase::Open;
    SceneModel model;
    std::vector<ContentError> errors;
    std::unique_ptr<content::SceneReader> reader;
    // Index of the next node to check, and so also the number checked so far.
    size_t checked = 0;
    std::vector<std::shared_ptr<Asset>> assets;  // keeps what the check loaded until the build
    // One loose instance per component type, made on demand. Nodes of the same type share it, so
    // it holds whatever was read last; just the status of a read counts.
    std::map<const ComponentType*, std::unique_ptr<Component>> scratch;
    std::vector<content::FileStamp> filesRead;  // kept from the reader when it goes
    // Set when Step has logged the errors, so that calling it again on a failed plan does not log
    // them twice.
    bool logged = false;

    bool working() const {
        return phase == Phase::Open || phase == Phase::Expand || phase == Phase::Check;
    }

    // A node by path: its index, -1 for a node that failed to read (already reported), or the
    // error.
    Result<int> Lookup(int scope, const Value& reference) const {
        if (!reference.isString())
            return Error{std::string("expected an object path, found ") + reference.KindName()};
        std::string global = model.GlobalPath(scope, reference.asString());
        // An empty global path means the reference has no meaning in this scope; it is reported as
        // not found.
        int index = global.empty() ? -1 : model.Find(global);
        if (index >= 0)
            return index;
        if (!global.empty() && model.IsBroken(global))
            return -1;
        return Error{NotFound(model, scope, reference.asString())};
    }

    // An unattached instance, to ask whether a type converts to a wanted base.
    Component& Scratch(const ComponentType& type) {
        // A reference into the map, which stays valid while other types are added.
        auto& slot = scratch[&type];
        if (!slot)
            slot = type.create();
        return *slot;
    }

    // Does one piece of work: opening the file, expanding one step, or checking one node. Step
    // looks at the clock between pieces, so their size sets how far a call can overrun its budget.
    void DoUnit() {
        switch (phase) {
            case Phase::Open: {
                content::FileKind fileKind =
                    kind == Kind::Prefab ? content::FileKind::Prefab : content::FileKind::Scene;
                // The reader works on this plan's own model and error list, so what it finds is in
                // place when it is dropped in Finish.
                reader = std::make_unique<content::SceneReader>(model, errors, fileKind,
                                                                engine.types(), engine.assets());
                // Becomes scope 0, the file itself. It is added before opening so that the scope
                // exists as soon as the reader starts.
                model.scopes.push_back({fromText ? textName : file.generic_string(), "", ""});
                bool ok =
                    fromText ? reader->OpenText(std::move(text), textName) : reader->Open(file);
                if (!ok) {
                    // A failed opening also goes through Finish, which sorts the errors and takes
                    // over the file stamps.
                    Finish();
                    return;
                }
                phase = Phase::Expand;
                // A file with nothing to expand moves straight on to the check.
                if (reader->done())
                    phase = Phase::Check;
                break;
            }
            case Phase::Expand:
                reader->ExpandNext();
                if (reader->done())
                    phase = Phase::Check;
                break;
            case Phase::Check:
                if (checked < model.nodes.size())
                    CheckNode(model.nodes[checked++]);
                // Tested in the same unit as the last node, so no extra call is needed to finish.
                // It also ends a plan without nodes, for which the test above is false.
                if (checked >= model.nodes.size())
                    Finish();
                break;
            default:
                break;
        }
    }

    void CheckNode(const NodePlan& node) {
        CheckContext ctx(*this);
        for (const ComponentPlan& c : node.components) {
            for (const FieldSet& f : c.fields) {
                ctx.scope = f.scope;
                Status s;
                try {
                    // A field without a check of its own is read into the scratch component, and
                    // the value is then ignored.
                    s = f.field->check ? f.field->check(f.value, ctx)
                                       : f.field->read(Scratch(*c.type), f.value, ctx);
                } catch (const std::exception& e) {
                    // An exception becomes this field's error, so the remaining fields are still
                    // checked and reported in the same run.
                    s = Error{std::string("the value could not be read: ") + e.what()};
                }
                if (!s) {
                    SourceLocation at = Pinpoint(f.value, s.error());
                    // The place is given the name of the file the field was written in, which may
                    // be a prefab rather than the scene being loaded.
                    at.file = model.scopes[static_cast<size_t>(f.scope)].file;
                    errors.push_back(
                        {std::move(at), c.type->name + "." + f.field->name + ": " + s.error()});
                }
            }
        }
    }

    void Finish() {
        // File order: files as first met, then line and column; each message once.
        std::map<std::string, size_t> fileOrder;
        // The size is taken before the insertion, and emplace leaves a known key alone: errors in
        // a, b, a number the files a = 0 and b = 1.
        for (const ContentError& e : errors) fileOrder.emplace(e.location.file, fileOrder.size());
        // A stable sort keeps errors at the same place in the order they were found.
        std::stable_sort(
            errors.begin(), errors.end(), [&](const ContentError& a, const ContentError& b) {
                size_t fa = fileOrder[a.location.file], fb = fileOrder[b.location.file];
                if (fa != fb)
                    return fa < fb;
                if (a.location.line != b.location.line)
                    return a.location.line < b.location.line;
                return a.location.column < b.location.column;
            });
        std::vector<ContentError> unique;
        std::unordered_set<std::string> seen;
        for (ContentError& e : errors) {
            // The text is made before the error is moved from; afterwards its strings could be
            // empty.
            if (seen.insert(e.ToString()).second)
                unique.push_back(std::move(e));
        }
        errors = std::move(unique);
        phase = errors.empty() ? Phase::Ready : Phase::Failed;
        // The stamps must be copied before the reader goes. They are kept for a failed plan too,
        // so that filesUnchanged can tell when the file is worth reading again.
        if (reader)
            filesRead = reader->filesRead();
        reader.reset();
        scratch.clear();
        // A failed plan is not built and lets go of its assets; a ready one holds them for as long
        // as it lives.
        if (phase == Phase::Failed)
            assets.clear();
    }

    float Progress() const {
        switch (phase) {
            case Phase::Open:
                return 0.0f;
            case Phase::Expand: {
                // With 2 of 4 sections expanded this gives 0.05 + 0.75 * 0.5 = 0.425. No sections
                // count as finished, which avoids dividing by zero and gives 0.8, where the check
                // phase starts.
                size_t total = reader ? reader->sectionCount() : 0;
                // Parsing happens here, section by section: most of a load's time.
                return 0.05f + 0.75f * (total ? static_cast<float>(reader->expandedCount()) /
                                                    static_cast<float>(total)
                                              : 1.0f);
            }
            case Phase::Check: {
                // With 5 of 10 nodes checked this gives 0.8 + 0.2 * 0.5 = 0.9. The limit leaves
                // the value 1 to the ready phase alone.
                size_t total = model.nodes.size();
                // Short of 1 until the last node is checked.
                return std::min(0.99f, 0.8f + 0.2f * (total ? static_cast<float>(checked) /
                                                                  static_cast<float>(total)
                                                            : 1.0f));
            }
            case Phase::Ready:
                return 1.0f;
            case Phase::Failed:
                return 0.0f;
        }
        return 0.0f;
    }

    Error FailError() const {
        if (errors.empty())
            return Error{"the content could not be read"};
        std::string message = errors.front().ToString();
        // Three errors give the first one's text followed by "(and 2 more, each in the log)".
        if (errors.size() > 1)
            message += " (and " + std::to_string(errors.size() - 1) + " more, each in the log)";
        return Error{message};
    }
};

SceneFilePlan::SceneFilePlan(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
// Defined here, where Impl is complete: the unique_ptr needs the full type to delete it.
SceneFilePlan::~SceneFilePlan() = default;

std::unique_ptr<SceneFilePlan> SceneFilePlan::FromFile(Engine& engine, std::filesystem::path file,
                                                       Kind kind) {
    std::unique_ptr<SceneFilePlan> plan(new SceneFilePlan(engine));
    // Nothing is opened yet; a missing or broken file shows up in the first unit of work.
    plan->impl_->file = std::move(file);
    plan->impl_->kind = kind;
    return plan;
}

std::unique_ptr<SceneFilePlan> SceneFilePlan::FromText(Engine& engine, std::string text,
                                                       std::string fileName, Kind kind) {
    std::unique_ptr<SceneFilePlan> plan(new SceneFilePlan(engine));
    plan->impl_->fromText = true;
    plan->impl_->text = std::move(text);
    // The name stands for the file in messages; it is not opened.
    plan->impl_->textName = std::move(fileName);
    plan->impl_->kind = kind;
    return plan;
}

Result<float> SceneFilePlan::Step(double budgetSeconds) {
    Impl& p = *impl_;
    auto start = std::chrono::steady_clock::now();
    // At least one piece of work per call, so that a zero budget still moves on.
    while (p.working()) {
        p.DoUnit();
        // Time is measured after each unit. With a budget of 2 ms and units of 1.5 ms, two units
        // run and the call takes 3 ms.
        std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        if (spent.count() >= budgetSeconds)
            break;
    }
    // A failed plan returns the same error on each later call.
    if (p.phase == Impl::Phase::Failed) {
        if (!p.logged) {
            p.logged = true;
            for (const ContentError& e : p.errors) LogError("CONTENT: " + e.ToString());
        }
        return p.FailError();
    }
    return p.Progress();
}

// Runs to the end without a budget and logs nothing of the fields' errors; the caller takes them
// from errors().
bool SceneFilePlan::PrepareAll() {
    while (impl_->working()) impl_->DoUnit();
    return ready();
}

bool SceneFilePlan::ready() const {
    return impl_->phase == Impl::Phase::Ready;
}
bool SceneFilePlan::failed() const {
    return impl_->phase == Impl::Phase::Failed;
}
const std::vector<ContentError>& SceneFilePlan::errors() const {
    return impl_->errors;
}
size_t SceneFilePlan::nodeCount() const {
    return impl_->model.nodes.size();
}

bool SceneFilePlan::filesUnchanged() const {
    const Impl& p = *impl_;
    // An empty list needs its own test, because all_of is true for no elements and would call such
    // a plan unchanged. Text has no file to compare, and an unfinished plan has not taken over its
    // stamps yet.
    if (p.fromText || p.working() || p.filesRead.empty())
        return false;
    return std::all_of(p.filesRead.begin(), p.filesRead.end(),
                       [](const content::FileStamp& f) { return f.Unchanged(); });
}

void SceneFilePlan::Instantiate(Engine& engine) {
    Build(engine, nullptr);
}

Object* SceneFilePlan::Build(Engine& engine, Object* parent) {
    Impl& p = *impl_;
    if (!ready()) {
        LogError("CONTENT: a file that has not loaded cannot be built" +
                 (p.errors.empty() ? std::string() : ": " + p.errors.front().ToString()));
        return nullptr;
    }
    const SceneModel& model = p.model;
    // One entry per node, filled in node order. A node's parent must stand before it in the model,
    // or its entry would still be null here.
    std::vector<Object*> objects(model.nodes.size(), nullptr);
    std::vector<Component*> components;
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const NodePlan& n = model.nodes[i];
        Object* o = engine.CreateObject(
            n.name, n.parent >= 0 ? objects[static_cast<size_t>(n.parent)] : parent);
        // Tag, layer, flags and transform parts are set only where the node differs from a new
        // object or gives a value.
        if (n.tag != o->tag())
            o->SetTag(n.tag);
        if (n.layer != 0)
            o->SetLayer(n.layer);
        if (!n.active)
            o->SetActive(false);
        Transform& t = o->transform();
        if (n.hasPosition)
            t.SetLocalPosition(n.position);
        if (n.hasRotation)
            t.SetLocalRotation(n.rotation);
        if (n.hasScale)
            t.SetLocalScale(n.scale);
        for (const ComponentPlan& c : n.components) {
            Component* added = o->AddComponentInstance(c.type->create());
            if (!c.enabled)
                added->SetEnabled(false);
            // A flat list in node order, then component order. The second pass counts through it
            // in the same order, so a component skipped in one loop must be skipped in the other.
            components.push_back(added);
        }
        objects[i] = o;
    }
    // Fields once every object exists, so that references to later nodes resolve.
    Impl::BuildContext ctx(engine, model, objects);
    size_t next = 0;
    for (const NodePlan& n : model.nodes) {
        for (const ComponentPlan& c : n.components) {
            Component* target = components[next++];
            for (const FieldSet& f : c.fields) {
                ctx.scope = f.scope;
                Status s;
                try {
                    // The value is read afresh for each build, so references resolve to the
                    // objects of this build and not to those of an earlier one.
                    s = f.field->read(*target, f.value, ctx);
                } catch (const std::exception& e) {
                    s = Error{std::string("the value could not be read: ") + e.what()};
                }
                // An error at this stage does not undo the build: it is logged, and the fields
                // after it are still read.
                if (!s) {
                    SourceLocation at = f.value.location;
                    at.file = model.scopes[static_cast<size_t>(f.scope)].file;
                    LogError("CONTENT: " + at.ToString() + ": " + c.type->name + "." +
                             f.field->name + ": " + s.error());
                }
            }
        }
    }
    // The first node is the top of a prefab. A scene may have several roots, and Instantiate
    // ignores the result; a file without nodes gives null.
    return objects.empty() ? nullptr : objects.front();
}

}  // namespace sl
