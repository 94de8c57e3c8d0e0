#pragma once
// Reads and writes a plain settings struct as a content table, member by member, so a component
// can register a group of settings as one field ("main = { startLifetime = 2, ... }"); a copy of
// the struct re-points the references its described members hold (FieldCopy.h).
#include <functional>
#include <string>
#include <vector>

#include <engine/core/FieldCodec.h>
#include <engine/core/FieldCopy.h>

namespace sl::detail {

template <class S>
class StructFields {
  public:
    template <class F>
    StructFields& Add(std::string name, F S::*member) {
        Entry e;
        e.name = std::move(name);
        e.read = [member](S& s, const Value& v, FieldContext& ctx) {
            return FieldCodec<F>::Read(v, s.*member, ctx);
        };
        e.write = [member](const S& s) { return FieldCodec<F>::Write(s.*member); };
        e.remap = [member](S& s, const CopyReferences& refs) {
            FieldCopy<F>::Remap(s.*member, refs);
        };
        entries_.push_back(std::move(e));
        return *this;
    }

    // Only the keys given change; an unknown key is an error naming the known ones.
    Status Read(const Value& v, S& out, FieldContext& ctx) const {
        if (!v.isTable())
            return detail::Expected("a table", v);
        S result = out;
        for (const auto& [key, value] : v.asTable()) {
            const Entry* e = Find(key);
            if (!e) {
                std::string known;
                for (const auto& x : entries_) known += (known.empty() ? "" : ", ") + x.name;
                return Error{"unknown setting '" + key + "' (known: " + known + ")"};
            }
            if (Status s = e->read(result, value, ctx); !s)
                return Error{key + ": " + s.error()};
        }
        out = std::move(result);
        return {};
    }

    Value Write(const S& s) const {
        Value::Table t;
        for (const auto& e : entries_) t.emplace_back(e.name, e.write(s));
        return t;
    }

    void Remap(S& s, const CopyReferences& refs) const {
        for (const auto& e : entries_) e.remap(s, refs);
    }

  private:
    struct Entry {
        std::string name;
        std::function<Status(S&, const Value&, FieldContext&)> read;
        std::function<Value(const S&)> write;
        std::function<void(S&, const CopyReferences&)> remap;
    };
    const Entry* Find(const std::string& name) const {
        for (const auto& e : entries_) {
            if (e.name == name)
                return &e;
        }
        return nullptr;
    }
    std::vector<Entry> entries_;
};

}  // namespace sl::detail
