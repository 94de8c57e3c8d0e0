/*
 * Turns the TOML text of a scene or prefab into the model's flat node list. Opening scans the main
 * text and cuts it into sections; each ExpandNext call then parses one section and walks its
 * nodes, going down into prefab instances as it meets them. Prefab files are parsed once and kept
 * by normalised path, while a stack of those paths catches cycles. Problems go to one shared error
 * list and reading carries on with what is left. Expansion counts on the main file's scope being
 * number 0 in the model before the first node is read.
 */
#include <engine/content/internal/SceneReader.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <engine/content/internal/Suggest.h>
#include <engine/content/internal/TextGuard.h>
#include <engine/core/Assets.h>
#include <engine/core/TypeRegistry.h>

namespace sl::content {

namespace {

// Besides checking keys, these lists are printed in the "expected one of" messages and searched
// for a near match, so a new key has to be added here as well as read below.
const std::vector<std::string> kNodeKeys = {"name",  "parent",     "prefab",   "tag",
                                            "layer", "active",     "position", "rotation",
                                            "scale", "components", "overrides"};
// The node keys without name, parent, prefab and overrides: an override changes a node's values,
// not its place in the tree or where it comes from.
const std::vector<std::string> kOverrideKeys = {"tag",      "layer", "active",    "position",
                                                "rotation", "scale", "components"};

bool IsOneOf(const std::string& key, const std::vector<std::string>& keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Points into a parsed table, so an entry is good only as long as that table is.
struct Entry {
    const toml::key* key;
    const toml::node* node;
};

// toml++ keeps a table's keys sorted; messages and Value tables follow the order of the text.
std::vector<Entry> InWrittenOrder(const toml::table& table) {
    std::vector<Entry> out;
    out.reserve(table.size());
    for (auto&& [k, v] : table) out.push_back({&k, &v});
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        // The column decides between keys on one line, as in an inline table: { b = 1, a = 2 }
        // gives b, then a.
        const auto& pa = a.key->source().begin;
        const auto& pb = b.key->source().begin;
        return pa.line != pb.line ? pa.line < pb.line : pa.column < pb.column;
    });
    return out;
}

// The words are chosen to end a sentence of the form "expected ..., found ...".
const char* KindOf(const toml::node& n) {
    switch (n.type()) {
        case toml::node_type::table:
            return "a table";
        case toml::node_type::array:
            return "a list";
        case toml::node_type::string:
            return "a string";
        case toml::node_type::integer:
            return "an integer";
        case toml::node_type::floating_point:
            return "a number";
        case toml::node_type::boolean:
            return "a flag";
        case toml::node_type::date:
            return "a date";
        case toml::node_type::time:
            return "a time";
        case toml::node_type::date_time:
            return "a date and time";
        default:
            return "nothing";
    }
}

// The place counts from the start of the parsed text. Callers that parse a section of a file add
// the lines above it themselves.
SourceLocation At(const std::string& file, const toml::source_region& region) {
    return {file, static_cast<int>(region.begin.line), static_cast<int>(region.begin.column)};
}

bool ReadText(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    // An empty file still counts as read: inserting no characters sets the fail bit of `text`, not
    // of `in`.
    text << in.rdbuf();
    out = std::move(text).str();
    return !in.bad();
}

// Dereferences the string without a test, so a caller must know that the node is a string.
std::string StringOf(const toml::node& n) {
    return std::string(n.as_string()->get());
}

std::string CycleMessage(const std::vector<std::string>& stack, const std::string& key) {
    std::string chain;
    // Starts at the first use of the key, leaving out the files that merely lead to the cycle: a
    // stack of a, b, c and the key b give "b -> c -> b".
    for (auto it = std::find(stack.begin(), stack.end(), key); it != stack.end(); ++it)
        chain += *it + " -> ";
    return "prefab cycle " + chain + key + ": expected a prefab that does not contain itself";
}

}  // namespace

// Converts a node and, by recursion, everything in it. An unsupported item deep in a list or table
// adds an error but does not stop the conversion, so the result is usable only if the error count
// has not grown; ReadFields compares the count before and after.
Value ToValue(const toml::node& node, const std::string& file, int lineOffset,
              std::vector<ContentError>& errors) {
    Value v;
    switch (node.type()) {
        case toml::node_type::string:
            v = Value(StringOf(node));
            break;
        case toml::node_type::integer:
            v = Value(node.as_integer()->get());
            break;
        case toml::node_type::floating_point:
            v = Value(node.as_floating_point()->get());
            break;
        case toml::node_type::boolean:
            v = Value(node.as_boolean()->get());
            break;
        case toml::node_type::array: {
            Value::List list;
            list.reserve(node.as_array()->size());
            for (const toml::node& item : *node.as_array())
                list.push_back(ToValue(item, file, lineOffset, errors));
            v = Value(std::move(list));
            break;
        }
        case toml::node_type::table: {
            Value::Table table;
            for (const Entry& e : InWrittenOrder(*node.as_table())) {
                table.emplace_back(std::string(e.key->str()),
                                   ToValue(*e.node, file, lineOffset, errors));
            }
            v = Value(std::move(table));
            break;
        }
        // Dates and times end up here; the value stays as default-constructed.
        default:
            errors.push_back(
                {{file, static_cast<int>(node.source().begin.line) + lineOffset,
                  static_cast<int>(node.source().begin.column)},
                 std::string("expected a number, a string, a flag, a list or a table, found ") +
                     KindOf(node)});
    }
    // The file is the scope's (see FieldSet): one string per value would cost more than the value.
    v.location = {std::string(), static_cast<int>(node.source().begin.line) + lineOffset,
                  static_cast<int>(node.source().begin.column)};
    return v;
}

// `nodes` and `root` point into `table`, so the table must stay where it is while they are used. A
// document that is not ok may have some of them filled in, but must not be expanded.
struct SceneReader::Document {
    std::string display;  // the file as messages name it
    std::string key;      // the normalised path prefab references use
    int lineOffset = 0;   // lines of the file above the parsed text
    toml::table table;
    std::vector<const toml::table*> nodes;
    const toml::table* root = nullptr;  // a prefab's one root node
    bool ok = false;
};

SceneReader::SceneReader(SceneModel& model, std::vector<ContentError>& errors, FileKind kind,
                         const TypeRegistry& types, const Assets& assets)
    : model_(model), errors_(errors), kind_(kind), types_(types), assets_(assets) {}

SceneReader::~SceneReader() = default;

SourceLocation SceneReader::Where(const Document& doc, const toml::node& node) const {
    SourceLocation at = At(doc.display, node.source());
    at.line += doc.lineOffset;
    return at;
}

SourceLocation SceneReader::Where(const Document& doc, const toml::key& key) const {
    SourceLocation at = At(doc.display, key.source());
    at.line += doc.lineOffset;
    return at;
}

void SceneReader::Report(SourceLocation at, std::string message) {
    errors_.push_back({std::move(at), std::move(message)});
}

bool SceneReader::Open(const std::filesystem::path& file) {
    // Stamped before the read: if the file is written in between, the stamp is the older one and
    // the file later counts as changed.
    filesRead_.push_back(FileStamp::Of(file));
    std::string text;
    if (!ReadText(file, text)) {
        Report({file.generic_string(), 1, 1},
               "cannot read the file: expected a readable scene file");
        return false;
    }
    // The key prefab references would use, so that a prefab that instances itself is caught.
    std::error_code ec;
    // For root "content" and file "content/props/lamp.toml" the key is "props/lamp.toml", the form
    // LoadPrefab gives a reference. Where no relative path exists, as between two drives, the
    // display path stands in.
    auto rel = std::filesystem::relative(file, assets_.root(), ec);
    std::string display = file.generic_string();
    mainKey_ = ec || rel.empty() ? display : rel.lexically_normal().generic_string();
    return Scan(std::move(text), display);
}

// There is no file to stamp here; the given name serves both in messages and as the key for
// cycles.
bool SceneReader::OpenText(std::string text, std::string fileName) {
    mainKey_ = fileName;
    return Scan(std::move(text), fileName);
}

// Keeps the text and cuts it into sections that cover it from end to end without gaps. Nothing is
// parsed yet; on false no section has been added. The text must stay unchanged until the last
// section is read, because sections are offsets into it.
bool SceneReader::Scan(std::string text, const std::string& display) {
    mainText_ = std::move(text);
    mainDisplay_ = display;
    TextScan scan = ScanText(mainText_, mainDisplay_);
    if (scan.unsafe) {
        errors_.push_back(std::move(*scan.unsafe));
        return false;
    }
    // A prefab is read whole: its one root is checked across all its nodes.
    if (kind_ == FileKind::Prefab)
        scan.nodeHeaders.clear();
    std::vector<size_t> starts;
    // What stands before the first header becomes a section of its own, so wrong keys there are
    // still reported. Headers at 120 and 300 in a text of 500 characters give 0-120, 120-300 and
    // 300-500; no headers at all, even in an empty text, give one section.
    if (scan.nodeHeaders.empty() || scan.nodeHeaders.front() != 0)
        starts.push_back(0);
    starts.insert(starts.end(), scan.nodeHeaders.begin(), scan.nodeHeaders.end());
    int line = 1;
    size_t counted = 0;
    for (size_t k = 0; k < starts.size(); ++k) {
        // Counts only the line breaks since the previous start, so the whole text is gone through
        // once at most. With 12 breaks before a section its first line is 13, and ExpandNext
        // passes 12 on as the offset.
        line += static_cast<int>(
            std::count(mainText_.begin() + static_cast<std::ptrdiff_t>(counted),
                       mainText_.begin() + static_cast<std::ptrdiff_t>(starts[k]), '\n'));
        counted = starts[k];
        sections_.push_back(
            {starts[k], k + 1 < starts.size() ? starts[k + 1] : mainText_.size(), line});
    }
    return true;
}

// The result is never null. A syntax error is reported and gives a document that is not ok,
// whereas a wrong key or a non-table item is reported and skipped, leaving the other nodes usable.
std::shared_ptr<SceneReader::Document> SceneReader::Parse(std::string_view text,
                                                          const std::string& display,
                                                          int lineOffset, FileKind kind) {
    auto doc = std::make_shared<Document>();
    doc->display = display;
    doc->lineOffset = lineOffset;
    try {
        // No source path: every node would hold a counted reference to it, and messages name
        // the file themselves.
        doc->table = toml::parse(text);
    } catch (const toml::parse_error& e) {
        // The parser counts lines from the start of the section, so the offset is added here by
        // hand; Where does the same for nodes and keys.
        SourceLocation at = At(doc->display, e.source());
        at.line += lineOffset;
        Report(std::move(at), std::string(e.description()));
        return doc;
    }
    for (const Entry& e : InWrittenOrder(doc->table)) {
        if (e.key->str() != "node") {
            Report(Where(*doc, *e.key), "unknown top-level key '" + std::string(e.key->str()) +
                                            "': expected [[node]] tables");
            continue;
        }
        if (!e.node->is_array()) {
            Report(Where(*doc, *e.node),
                   std::string("expected [[node]] tables (an array of tables), found ") +
                       KindOf(*e.node));
            continue;
        }
        for (const toml::node& item : *e.node->as_array()) {
            if (item.is_table()) {
                doc->nodes.push_back(item.as_table());
            } else {
                Report(Where(*doc, item),
                       std::string("expected a node table, found ") + KindOf(item));
            }
        }
    }
    // A scene section may hold no node at all, such as the part above the first header. The checks
    // that follow apply to prefabs only and can take the ok back.
    doc->ok = true;
    if (kind == FileKind::Prefab) {
        // A node without a parent key is a root. With three roots only the second is reported,
        // together with the place of the first.
        std::vector<const toml::table*> roots;
        for (const toml::table* n : doc->nodes) {
            if (!n->contains("parent"))
                roots.push_back(n);
        }
        if (doc->nodes.empty()) {
            Report({doc->display, 1, 1}, "expected a [[node]]: a prefab has one root node");
            doc->ok = false;
        } else if (roots.empty()) {
            Report(Where(*doc, *doc->nodes.front()),
                   "expected one node without a parent as the prefab's root, found none");
            doc->ok = false;
        } else if (roots.size() > 1) {
            Report(Where(*doc, *roots[1]),
                   "expected one root node in a prefab, found a second one: give this node a "
                   "parent (the root is at " +
                       Where(*doc, *roots[0]).ToString() + ")");
            doc->ok = false;
        } else {
            doc->root = roots.front();
        }
    }
    return doc;
}

// Returns a document that is ok, owned by the cache, or null once the reason has been reported.
// `key` stays empty when the reference gives no usable path, but is set even if the file is
// missing or broken, so that the caller can still look for a cycle.
const SceneReader::Document* SceneReader::LoadPrefab(const toml::node& reference,
                                                     const Document& from, std::string& key) {
    key.clear();
    if (!reference.is_string()) {
        Report(Where(from, reference),
               std::string("expected a prefab path (a string, relative to content/), found ") +
                   KindOf(reference));
        return nullptr;
    }
    std::string written = StringOf(reference);
    auto file = assets_.Resolve(written);
    if (!file) {
        Report(Where(from, reference), "expected a prefab path inside content/: " + file.error());
        return nullptr;
    }
    // Normalised so that "props/./lamp.toml" and "props/lamp.toml" share one cache entry and count
    // as the same file in the cycle check.
    key = std::filesystem::path(written).lexically_normal().generic_string();
    auto it = prefabs_.find(key);
    if (it == prefabs_.end()) {
        std::shared_ptr<Document> doc;
        std::string text;
        // Recorded for a missing file too: its stamp is not taken, and so never counts as
        // unchanged.
        filesRead_.push_back(FileStamp::Of(file.value()));
        // The regular-file test comes first because on some platforms a directory can be opened as
        // a stream.
        if (std::filesystem::is_regular_file(file.value()) && ReadText(file.value(), text)) {
            std::string display = file.value().generic_string();
            if (TextScan scan = ScanText(text, display); scan.unsafe) {
                errors_.push_back(std::move(*scan.unsafe));
                doc = std::make_shared<Document>();  // unusable, reported once
                doc->display = display;
            } else {
                doc = Parse(text, display, 0, FileKind::Prefab);
            }
            doc->key = key;
        }
        // A file that could not be read is stored as null, so it is looked for once however many
        // nodes refer to it.
        it = prefabs_.emplace(key, std::move(doc)).first;
    }
    if (!it->second) {
        // Said at every reference: each one is a place to fix.
        Report(Where(from, reference), "prefab '" + written + "' not found: expected a file at " +
                                           file.value().generic_string());
        return nullptr;
    }
    // A broken document gives null without a message here, since its errors were reported when it
    // was first loaded.
    return it->second->ok ? it->second.get() : nullptr;
}

// Finds the name that paths inside the prefab start with. An unnamed root that instances another
// prefab takes that one's root name, through as many levels as needed: if A's root instances B and
// B's root is "Gun", both answer "Gun". Returns an empty string on failure. Needs a document that
// is ok, because `root` is null otherwise.
std::string SceneReader::RootName(const Document& prefab, std::vector<std::string>& stack) {
    const toml::table& root = *prefab.root;
    // A name key settles the matter: if its value is wrong, the nested prefab is not asked
    // instead.
    if (const toml::node* name = root.get("name")) {
        if (name->is_string() && !StringOf(*name).empty() &&
            StringOf(*name).find('/') == std::string::npos) {
            return StringOf(*name);
        }
        Report(Where(prefab, *name),
               std::string("expected a node name (a string without '/'), found ") + KindOf(*name));
        return {};
    }
    if (const toml::node* inner = root.get("prefab")) {
        // The root is itself an instance: it is named after the prefab it instances.
        std::string key;
        const Document* next = LoadPrefab(*inner, prefab, key);
        if (!next)
            return {};
        // Without this test two prefabs whose unnamed roots instance each other would recurse
        // without end.
        if (std::find(stack.begin(), stack.end(), key) != stack.end()) {
            Report(Where(prefab, *inner), CycleMessage(stack, key));
            return {};
        }
        stack.push_back(key);
        std::string name = RootName(*next, stack);
        stack.pop_back();
        return name;
    }
    Report(Where(prefab, root), "a node needs a name: expected name = \"...\"");
    return {};
}

// Does one section per call, which is what lets the work spread over frames; once all are done it
// does nothing.
void SceneReader::ExpandNext() {
    if (done())
        return;
    // Moves on before parsing, so a section with a syntax error is passed over and the next call
    // goes to the one after it.
    const Section& section = sections_[next_++];
    std::string_view text =
        std::string_view(mainText_).substr(section.begin, section.end - section.begin);
    // The section's parse tree goes as soon as its nodes are read.
    auto doc = Parse(text, mainDisplay_, section.firstLine - 1, kind_);
    doc->key = mainKey_;
    if (!doc->ok)
        return;
    // The main file opens the chain, so a prefab that instances itself is caught at its first
    // reference.
    std::vector<std::string> stack{mainKey_};
    for (const toml::table* node : doc->nodes) ExpandNode(*doc, *node, 0, nullptr, stack);
    if (done())
        mainText_ = std::string();
}

// Adds one node, or the whole subtree of an instance, to the model. `place` is null for nodes of
// the main file; for a prefab's nodes it says where the instance's root goes. A node that cannot
// be placed is reported and left out, and its siblings are still read.
void SceneReader::ExpandNode(const Document& doc, const toml::table& node, int scope,
                             const Placement* place, std::vector<std::string>& stack) {
    const bool isInstance = node.contains("prefab");
    // Any order will do: the messages are sorted by place at the end.
    for (auto&& [k, v] : node) {
        std::string key(k.str());
        if (!IsOneOf(key, kNodeKeys)) {
            Report(Where(doc, k), "unknown node key '" + key + "': expected one of " +
                                      JoinNames(kNodeKeys) + Suggest(key, kNodeKeys));
        } else if (key == "overrides" && !isInstance) {
            Report(Where(doc, k),
                   "overrides change the nodes of a prefab instance: expected a 'prefab' key in "
                   "this node");
        }
    }

    // A prefab's root goes wherever its instance is put, under the instance's name.
    const bool isPrefabRoot = place && !node.contains("parent");
    std::string name;
    const toml::node* nameNode = node.get("name");
    // A '/' would be taken for a step in a path, hence the ban. After a bad name `name` stays
    // empty: a plain node is then dropped further down, while an instance goes on under its
    // prefab's root name.
    if (nameNode) {
        if (!nameNode->is_string() || StringOf(*nameNode).empty() ||
            StringOf(*nameNode).find('/') != std::string::npos) {
            Report(Where(doc, *nameNode),
                   std::string("expected a node name (a string without '/'), found ") +
                       (nameNode->is_string() ? "\"" + StringOf(*nameNode) + "\""
                                              : KindOf(*nameNode)));
        } else {
            name = StringOf(*nameNode);
        }
    } else if (!isInstance && !isPrefabRoot) {
        Report(Where(doc, node), "a node needs a name: expected name = \"...\"");
    }
    // This wins over the name written in the prefab. A root "Gun" placed as "Weapon" is stored as
    // "Weapon", though the prefab's own text goes on saying "Gun/..." and GlobalPath translates
    // it.
    if (isPrefabRoot)
        name = place->name;

    // -1 means a root object.
    int parent = -1;
    if (isPrefabRoot) {
        parent = place->parent;
    } else if (const toml::node* p = node.get("parent")) {
        if (!p->is_string()) {
            Report(Where(doc, *p),
                   std::string("expected the parent's path (a string), found ") + KindOf(*p));
            return;
        }
        std::string written = StringOf(*p);
        std::string global = model_.GlobalPath(scope, written);
        // Only nodes already added can be found, which keeps parents before their children in the
        // list. In a prefab with root "Gun" placed at "Hero/Weapon", the parent "Gun/Barrel" is
        // looked up as "Hero/Weapon/Barrel".
        parent = global.empty() ? -1 : model_.Find(global);
        if (parent < 0) {
            // Below a broken node the message is left out, as the cause has been reported at that
            // node.
            if (global.empty() || !model_.IsBroken(global)) {
                const Scope& s = model_.scopes[static_cast<size_t>(scope)];
                Report(Where(doc, *p),
                       "parent '" + written +
                           "' not found: expected the path of a node declared above" +
                           (s.rootName.empty()
                                ? std::string()
                                : ", starting with the prefab's root '" + s.rootName + "'"));
            }
            // Nodes further down that name this one as their parent then stay quiet too, so one
            // wrong path gives one message instead of one for each descendant.
            if (!global.empty() && !name.empty())
                MarkBroken(global + "/" + name);
            return;
        }
    }

    if (isInstance) {
        ExpandInstance(doc, node, scope, parent, name, stack);
        return;
    }
    if (name.empty())
        return;
    std::string path =
        parent < 0 ? name : model_.nodes[static_cast<size_t>(parent)].path + "/" + name;
    // The first node keeps the path; later nodes that name it as their parent go under that first
    // one.
    if (int first = model_.Find(path); first >= 0) {
        Report(nameNode ? Where(doc, *nameNode) : Where(doc, node),
               "duplicate node path '" + path +
                   "': expected a name no sibling has (the first is at " +
                   model_.nodes[static_cast<size_t>(first)].location.ToString() + ")");
        return;
    }
    NodePlan plan;
    plan.name = std::move(name);
    plan.path = path;
    plan.parent = parent;
    plan.location = Where(doc, node);
    ApplyValues(doc, node, scope, plan);
    // The index is the list's size before the push, so this line has to come first; after it the
    // node would be registered one too high.
    model_.byPath.emplace(std::move(path), static_cast<int>(model_.nodes.size()));
    model_.nodes.push_back(std::move(plan));
}

// Expands a prefab under `parent` in a scope of its own, then lays the instance's values over the
// result. `name` may be empty, in which case the prefab's root name is used. The stack holds the
// prefabs now being expanded, and each return after the push must pop it, or later siblings would
// be taken for cycles.
void SceneReader::ExpandInstance(const Document& doc, const toml::table& node, int scope,
                                 int parent, std::string name, std::vector<std::string>& stack) {
    const toml::node& reference = *node.get("prefab");
    // Copied as text because expansion grows the node list, which can move its nodes; a reference
    // into it would dangle.
    std::string parentPath =
        parent < 0 ? std::string() : model_.nodes[static_cast<size_t>(parent)].path + "/";
    std::string key;
    const Document* prefab = LoadPrefab(reference, doc, key);
    if (!key.empty()) {
        // Only the open chain is searched, so the same prefab may be instanced twice side by side.
        if (std::find(stack.begin(), stack.end(), key) != stack.end()) {
            Report(Where(doc, reference), CycleMessage(stack, key));
            prefab = nullptr;
        }
    }
    if (!prefab) {
        // Without a written name the path the instance would have had is unknown, so there is
        // nothing to mark.
        if (!name.empty())
            MarkBroken(parentPath + name);
        return;
    }

    stack.push_back(key);
    std::string rootName = RootName(*prefab, stack);
    if (rootName.empty()) {
        stack.pop_back();
        if (!name.empty())
            MarkBroken(parentPath + name);
        return;
    }
    std::string finalName = name.empty() ? rootName : name;
    std::string instancePath = parentPath + finalName;
    // Must come before the expansion: the prefab's nodes would otherwise mix with those of the
    // first node, and the lookup below would apply this instance's values to that one.
    if (int first = model_.Find(instancePath); first >= 0) {
        stack.pop_back();
        Report(Where(doc, node.get("name") ? *node.get("name") : reference),
               "duplicate node path '" + instancePath +
                   "': expected a name no sibling has (the first is at " +
                   model_.nodes[static_cast<size_t>(first)].location.ToString() + ")");
        return;
    }
    // The size before the push is the new scope's number. Field values store it, so scopes must
    // keep their positions in the list.
    int instanceScope = static_cast<int>(model_.scopes.size());
    model_.scopes.push_back({prefab->display, rootName, instancePath});
    Placement place{parent, finalName};
    // Only the prefab's root uses `place`; the other nodes find their parents through the new
    // scope. If the root is itself an instance, the recursion arrives at the same instancePath, so
    // two scopes can stand for one node, each with its own root name.
    for (const toml::table* n : prefab->nodes)
        ExpandNode(*prefab, *n, instanceScope, &place, stack);
    stack.pop_back();

    // Looked up by path, since the root may have been dropped, for instance when it instances a
    // prefab that failed to load.
    int root = model_.Find(instancePath);
    if (root < 0)
        return;
    // Deeper files first, so that what the outer file writes wins.
    ApplyValues(doc, node, scope, model_.nodes[static_cast<size_t>(root)]);
    if (const toml::node* overrides = node.get("overrides")) {
        ApplyOverrides(doc, *overrides, scope, prefab->display, instancePath);
    }
}

// Each key is a path below the instance's root, without the root's name: "Barrel/Tip" on an
// instance at "Hero/Weapon" changes "Hero/Weapon/Barrel/Tip". Nodes of nested instances can be
// reached as well, because the whole subtree is already expanded.
void SceneReader::ApplyOverrides(const Document& doc, const toml::node& overrides, int scope,
                                 const std::string& prefabFile, const std::string& instancePath) {
    if (!overrides.is_table()) {
        Report(
            Where(doc, overrides),
            std::string("expected a table of overrides by node path, found ") + KindOf(overrides));
        return;
    }
    for (const Entry& e : InWrittenOrder(*overrides.as_table())) {
        std::string relative(e.key->str());
        if (!e.node->is_table()) {
            Report(Where(doc, *e.node),
                   "expected a table of values for '" + relative + "', found " + KindOf(*e.node));
            continue;
        }
        std::string global = instancePath + "/" + relative;
        int target = relative.empty() ? -1 : model_.Find(global);
        if (target < 0) {
            // An empty key would mean the root itself, whose values belong directly in the
            // instance's node table.
            if (relative.empty() || !model_.IsBroken(global)) {
                Report(Where(doc, *e.key),
                       "override '" + relative +
                           "' names no node of the instance: expected a path in " + prefabFile +
                           " below its root, like \"Child/Grandchild\"");
            }
            continue;
        }
        // Wrong keys are only reported; the valid ones beside them are still applied below.
        for (const Entry& v : InWrittenOrder(*e.node->as_table())) {
            std::string key(v.key->str());
            if (IsOneOf(key, kOverrideKeys))
                continue;
            Report(Where(doc, *v.key),
                   key == "name" || key == "parent" || key == "prefab" || key == "overrides"
                       ? "an override cannot change '" + key + "': expected one of " +
                             JoinNames(kOverrideKeys)
                       : "unknown override key '" + key + "': expected one of " +
                             JoinNames(kOverrideKeys) + Suggest(key, kOverrideKeys));
        }
        // The scope is that of the file that wrote the override, not the prefab's, so paths in
        // these values are read the way that file writes them.
        ApplyValues(doc, *e.node->as_table(), scope, model_.nodes[static_cast<size_t>(target)]);
    }
}

namespace {
// [x, y, z] of numbers; the message says what was expected.
bool ReadTriple(const toml::node& n, glm::vec3& out, std::string& error, const toml::node*& at) {
    // `at` stays on the whole value when its kind or length is wrong and moves to the item when
    // one number is wrong; the caller picks its message by comparing the two. `out` may be partly
    // filled on failure.
    at = &n;
    const toml::array* list = n.as_array();
    if (!list || list->size() != 3) {
        error = list ? "a list of " + std::to_string(list->size()) : std::string(KindOf(n));
        return false;
    }
    for (size_t i = 0; i < 3; ++i) {
        const toml::node& item = *list->get(i);
        if (item.is_integer()) {
            out[static_cast<int>(i)] = static_cast<float>(item.as_integer()->get());
        } else if (item.is_floating_point()) {
            out[static_cast<int>(i)] = static_cast<float>(item.as_floating_point()->get());
        } else {
            error = KindOf(item);
            at = &item;
            return false;
        }
    }
    return true;
}
}  // namespace

// Changes only what the table names, and a wrong value is reported and leaves the old one
// standing. That is what allows layers: the prefab's node first, then the instance's values, then
// overrides from files further out. Keys it does not know are ignored here, as the callers report
// them.
void SceneReader::ApplyValues(const Document& doc, const toml::table& values, int scope,
                              NodePlan& node) {
    if (const toml::node* tag = values.get("tag")) {
        if (tag->is_string()) {
            node.tag = StringOf(*tag);
        } else {
            Report(Where(doc, *tag),
                   std::string("expected a tag (a string), found ") + KindOf(*tag));
        }
    }
    if (const toml::node* layer = values.get("layer")) {
        if (!layer->is_integer()) {
            Report(
                Where(doc, *layer),
                std::string("expected a layer (an integer from 0 to 31), found ") + KindOf(*layer));
        } else if (int64_t l = layer->as_integer()->get(); l < 0 || l > 31) {
            Report(Where(doc, *layer), "expected a layer from 0 to 31, found " + std::to_string(l));
        } else {
            // The range was tested on the 64-bit number; narrowing first would turn 4294967296
            // into a valid-looking 0.
            node.layer = static_cast<int>(l);
        }
    }
    if (const toml::node* active = values.get("active")) {
        if (active->is_boolean()) {
            node.active = active->as_boolean()->get();
        } else {
            Report(Where(doc, *active),
                   std::string("expected true or false for 'active', found ") + KindOf(*active));
        }
    }
    struct Triple {
        const char* key;
        const char* what;
    };
    for (Triple t : {Triple{"position", "a position [x, y, z]"},
                     Triple{"rotation", "a rotation [x, y, z] in degrees"},
                     Triple{"scale", "a scale [x, y, z]"}}) {
        const toml::node* n = values.get(t.key);
        if (!n)
            continue;
        // Read into a local, so that [1, 2, "x"] leaves the node's earlier vector whole.
        glm::vec3 v(0.0f);
        std::string found;
        const toml::node* at = nullptr;
        if (!ReadTriple(*n, v, found, at)) {
            Report(Where(doc, *at),
                   at == n ? std::string("expected ") + t.what + ", found " + found
                           : std::string("expected a number in ") + t.what + ", found " + found);
            continue;
        }
        // The three keys differ in their first letter, so that is enough to tell them apart. The
        // has flags record that a value was written, even one equal to the default such as [0, 0,
        // 0].
        if (t.key[0] == 'p') {
            node.position = v;
            node.hasPosition = true;
        } else if (t.key[0] == 'r') {
            // glm takes Euler angles in radians: [0, 90, 0] becomes a quarter turn about y, with w
            // and y both about 0.707.
            node.rotation = glm::quat(glm::radians(v));
            node.hasRotation = true;
        } else {
            node.scale = v;
            node.hasScale = true;
        }
    }
    if (const toml::node* components = values.get("components"))
        ReadComponents(doc, *components, scope, node);
}

// Merges a table of components into the node. A type's value is one table or a list of them, and
// one table is treated as a list of one.
void SceneReader::ReadComponents(const Document& doc, const toml::node& components, int scope,
                                 NodePlan& node) {
    if (!components.is_table()) {
        Report(Where(doc, components),
               std::string("expected a table of components by type name, found ") +
                   KindOf(components));
        return;
    }
    const TypeRegistry& registry = types_;
    for (const Entry& e : InWrittenOrder(*components.as_table())) {
        std::string typeName(e.key->str());
        const ComponentType* type = registry.Find(typeName);
        if (!type) {
            std::vector<std::string> names;
            for (const ComponentType* t : registry.All()) names.push_back(t->name);
            Report(Where(doc, *e.key), "unknown component type '" + typeName +
                                           "': expected a registered type" +
                                           Suggest(typeName, names));
            continue;
        }
        // Without a create function no object could be made when the plan is built, so the type is
        // refused here, where the place in the text is known.
        if (!type->create) {
            Report(
                Where(doc, *e.key),
                "component type '" + typeName +
                    "' cannot be added from content: expected a type with a default constructor");
            continue;
        }
        std::vector<const toml::table*> entries;
        if (e.node->is_table()) {
            entries.push_back(e.node->as_table());
        } else if (e.node->is_array()) {
            for (const toml::node& item : *e.node->as_array()) {
                if (item.is_table()) {
                    entries.push_back(item.as_table());
                } else {
                    Report(Where(doc, item),
                           "expected a table of " + typeName + " fields, found " + KindOf(item));
                }
            }
        } else {
            Report(Where(doc, *e.node),
                   "expected a table of " + typeName + " fields, found " + KindOf(*e.node));
            continue;
        }
        // The n-th table of a type goes to the node's n-th component of that type, or adds one.
        size_t nth = 0;
        for (const toml::table* fields : entries) {
            ComponentPlan* target = nullptr;
            size_t seen = 0;
            // The count goes up only on a match of type, thanks to the order of the && operands.
            // If the prefab gave the node two components of a type and an override lists three
            // tables, the first two change those and the third adds a new one.
            for (ComponentPlan& c : node.components) {
                if (c.type == type && seen++ == nth) {
                    target = &c;
                    break;
                }
            }
            ++nth;
            if (!target) {
                node.components.push_back({type, true, Where(doc, *fields), {}});
                // Good only until the next push into the list, which may move its elements; that
                // is why the target is searched for afresh for each table.
                target = &node.components.back();
            }
            ReadFields(doc, *fields, scope, *target);
        }
    }
}

void SceneReader::ReadFields(const Document& doc, const toml::table& fields, int scope,
                             ComponentPlan& component) {
    for (const Entry& e : InWrittenOrder(fields)) {
        std::string name(e.key->str());
        // Belongs to the component plan, not to the type's fields, so it is handled before the
        // lookup and added by hand to the names the message offers.
        if (name == "enabled") {
            if (e.node->is_boolean()) {
                component.enabled = e.node->as_boolean()->get();
            } else {
                Report(
                    Where(doc, *e.node),
                    std::string("expected true or false for 'enabled', found ") + KindOf(*e.node));
            }
            continue;
        }
        const FieldInfo* field = component.type->FindField(name);
        if (!field) {
            std::vector<std::string> names;
            for (const FieldInfo* f : component.type->AllFields()) names.push_back(f->name);
            names.push_back("enabled");
            Report(Where(doc, *e.key), component.type->name + " has no field '" + name +
                                           "': expected one of " + JoinNames(names) +
                                           Suggest(name, names));
            continue;
        }
        // ToValue reports through the same list, so a higher count means that some part of this
        // value was refused; the field then keeps what an earlier layer gave it.
        size_t errorsBefore = errors_.size();
        Value value = ToValue(*e.node, doc.display, doc.lineOffset, errors_);
        if (errors_.size() != errorsBefore)
            continue;  // said already; the field check would repeat it
        auto existing = std::find_if(component.fields.begin(), component.fields.end(),
                                     [&](const FieldSet& f) { return f.field == field; });
        if (existing != component.fields.end()) {
            // Value and scope change together, since a path in the new value is written against
            // the new file. If a prefab in scope 1 sets a field to 2 and the scene sets it to 5,
            // the one entry ends as 5 with scope 0, at its old position in the list.
            existing->value = std::move(value);
            existing->scope = scope;
        } else {
            component.fields.push_back({field, std::move(value), scope});
        }
    }
}

}  // namespace sl::content
