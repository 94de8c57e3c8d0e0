// Script commands for the services the app wires together: the store and reachability.
#include <engine/app/Platform.h>
#include <engine/automation/ScriptDriver.h>
#include <engine/render/RenderSystem.h>
#include <engine/store/Store.h>

namespace sl {
namespace {

Value StoreState() {
    Value v = Value::Table{};
    for (auto& [key, value] : Store::Current().All()) v.Set(key, value);
    return v;
}

const char* ReachabilityName(InternetReachability r) {
    switch (r) {
        case InternetReachability::NotReachable: return "offline";
        case InternetReachability::ViaCarrierDataNetwork: return "carrier";
        case InternetReachability::ViaLocalAreaNetwork: return "lan";
    }
    return "?";
}

}  // namespace

void AddAppCommands(Registry& registry) {
    ScriptCommands& commands = ScriptCommands::Global();
    SL_SCRIPT_COMMAND("store", "store set KEY VALUE | store dump", "writes a saved value or prints them all",
                      [](ScriptCall& c) -> Status {
        if (c.Arg(0) == "dump") {
            c.Print("{\"store\":" + StoreState().ToJson() + "}");
            return {};
        }
        if (c.Arg(0) == "set") {
            auto v = c.Integer(2);
            if (!v) return Error{v.error()};
            if (!Store::Current().SetInt(c.Arg(1), static_cast<int>(v.value()))) return Error{"the write failed"};
            return {};
        }
        return Error{"expected set or dump"};
    });

    // "expect store KEY OP VALUE" goes through the generic expect command.
    SL_SCRIPT_COMMAND("expect-store", "expect store KEY OP VALUE", "checks a saved value (absent keys read 0)",
                      [](ScriptCall& c) -> Status {
        if (c.count() < 3) return Error{"expected KEY OP VALUE"};
        int actual = Store::Current().GetInt(c.Arg(0));
        auto want = c.Integer(2);
        if (!want) return Error{want.error()};
        const std::string& op = c.Arg(1);
        bool ok = op == "==" ? actual == want.value()
                : op == "!=" ? actual != want.value()
                : op == "<"  ? actual < want.value()
                : op == "<=" ? actual <= want.value()
                : op == ">"  ? actual > want.value()
                : op == ">=" ? actual >= want.value()
                             : false;
        if (op != "==" && op != "!=" && op != "<" && op != "<=" && op != ">" && op != ">=") {
            return Error{"unknown comparison '" + op + "'"};
        }
        if (!ok) c.Fail("expected store " + c.Arg(0) + " " + op + " " + c.Arg(2) + ", found " + std::to_string(actual));
        return {};
    });

    SL_SCRIPT_COMMAND("reachability", "reachability offline|lan|carrier|auto", "sets what the platform reports as internet reachability",
                      [](ScriptCall& c) -> Status {
        const std::string& v = c.Arg(0);
        if (v == "offline") Platform::SetReachabilityOverride(InternetReachability::NotReachable);
        else if (v == "lan" || v == "online") Platform::SetReachabilityOverride(InternetReachability::ViaLocalAreaNetwork);
        else if (v == "carrier") Platform::SetReachabilityOverride(InternetReachability::ViaCarrierDataNetwork);
        else if (v == "auto") Platform::SetReachabilityOverride(std::nullopt);
        else return Error{"expected offline, lan, carrier or auto"};
        return {};
    });

    SL_SCRIPT_COMMAND("links", "links", "prints the links the game asked to open", [](ScriptCall& c) -> Status {
        Value::List list;
        for (auto& url : Platform::requestedUrls()) list.push_back(url);
        c.Print("{\"links\":" + Value(std::move(list)).ToJson() + "}");
        return {};
    });

    SL_SCRIPT_COMMAND("screenshot", "screenshot FILE.png", "saves the last drawn frame (blank in headless runs)",
                      [](ScriptCall& c) -> Status {
        RenderSystem* render = RenderSystem::Current();
        if (!render) return Error{"no renderer runs"};
        return render->SaveScreenshot(c.Rest(0));
    });

    registry.Check(commands.AddStateProvider("reachability", [] {
        return Value(ReachabilityName(Platform::internetReachability()));
    }));
}

}  // namespace sl
