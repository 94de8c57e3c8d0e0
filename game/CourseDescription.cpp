/*
 * Turns the TOML text of a level into a checked course, or into one error text listing the
 * problems found with their positions. LoadFile reads the file and hands its text to Parse, which
 * walks the top-level keys and passes each entry of the pieces list to a Reader. Problems collect
 * in the Reader's error list instead of stopping the walk, so an author sees many mistakes in one
 * run. Checks on the course as a whole run only once that list is still empty, and a course is
 * returned only if they add nothing to it. The registration at the end makes LoadFile the loader
 * for the asset kind "course".
 */
#include <game/CourseDescription.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <toml++/toml.h>

#include <engine/core/Assets.h>

namespace game {

namespace {

// Carries the file name and the errors gathered so far through one Parse. A non-empty error list
// is what makes Parse fail, so a refusal has to end up in it; a false return or a skipped piece
// alone would go unnoticed.
struct Reader {
    std::string file;
    std::vector<std::string> errors;

    sl::SourceLocation Where(const toml::node& n) const {
        sl::SourceLocation at;
        at.file = file;
        at.line = static_cast<int>(n.source().begin.line);
        at.column = static_cast<int>(n.source().begin.column);
        return at;
    }
    void Report(const toml::node& n, const std::string& message) {
        errors.push_back(Where(n).ToString() + ": " + message);
    }
    // A number in (lo, hi]; false (with a message) otherwise.
    bool Number(const toml::node& n, const char* what, float lo, float hi, float& out) {
        // toml++ converts a TOML integer here as well, so both 40 and 40.0 are accepted.
        std::optional<double> v = n.value<double>();
        if (!v) {
            Report(n, std::string(what) + ": expected a number");
            return false;
        }
        // The lower bound is excluded and the upper included: with 0 and 100, a width of 0 is
        // refused and 100 is accepted. Writing the test as a negated "inside the range" also
        // refuses NaN, for which both comparisons are false. On refusal out keeps its default.
        if (!(*v > lo && *v <= hi)) {
            std::ostringstream m;
            m << what << ": expected a number above " << lo << " and at most " << hi << ", found "
              << *v;
            Report(n, m.str());
            return false;
        }
        out = static_cast<float>(*v);
        return true;
    }

    // Appends at most one piece to out. A piece with any problem is reported and left out, which
    // is harmless because the reported error already makes the whole parse fail.
    void ReadPiece(const toml::node& n, std::vector<CoursePiece>& out) {
        CoursePiece piece;
        piece.location = Where(n);
        if (const auto* word = n.as_string()) {
            const std::string& w = word->get();
            if (w == "checkpoint") {
                piece.kind = CoursePieceKind::CheckPoint;
            } else if (w == "finish") {
                piece.kind = CoursePieceKind::Finish;
            } else {
                Report(n, "unknown piece \"" + w +
                              "\" (a word piece is \"checkpoint\" or \"finish\")");
                return;
            }
            out.push_back(piece);
            return;
        }
        const auto* t = n.as_table();
        if (!t) {
            Report(n,
                   "expected a piece: \"checkpoint\", \"finish\" or a table such as { straight = "
                   "40 }");
            return;
        }
        // Counts the keys that name a kind. It goes up even when the key's value is bad, so {
        // straight = -1 } gives only the range message and not a second one about a missing kind.
        int kinds = 0;
        bool ok = true;
        // A toml++ table is walked in key order, not in the order written: for { landing = 14,
        // drop = 2.5 } drop arrives before landing. The kind may therefore still be unknown here,
        // so rules that tie a key to a kind wait until after the loop.
        for (const auto& [key, value] : *t) {
            const std::string k(key.str());
            if (k == "straight" || k == "ramp" || k == "gap" || k == "landing") {
                ++kinds;
                piece.kind = k == "straight" ? CoursePieceKind::Straight
                             : k == "ramp"   ? CoursePieceKind::Ramp
                             : k == "gap"    ? CoursePieceKind::Gap
                                             : CoursePieceKind::Landing;
                // The &= still calls Number when an earlier key has failed, so each bad value in
                // the piece gets its own message.
                ok &= Number(value, k.c_str(), 0.0f, 1000.0f, piece.length);
            } else if (k == "turn") {
                ++kinds;
                piece.kind = CoursePieceKind::Turn;
                std::optional<double> a = value.value<double>();
                if (!a || *a == 0.0 || std::abs(*a) > 180.0) {
                    Report(value, "turn: expected degrees from -180 to 180, not 0");
                    ok = false;
                } else {
                    piece.angle = static_cast<float>(*a);
                }
            } else if (k == "slowmo") {
                ++kinds;
                piece.kind = CoursePieceKind::SlowMotion;
                ok &= Number(value, "slowmo", 0.0f, 1.0f, piece.timeScale);
            } else if (k == "bank") {
                ok &= Number(value, "bank", 0.0f, 30.0f, piece.bank);
            } else if (k == "rise") {
                ok &= Number(value, "rise", 0.0f, 50.0f, piece.rise);
            } else if (k == "drop") {
                // Unlike the other lengths a drop may be negative, which puts the far side of a
                // gap higher than the near one.
                ok &= Number(value, "drop", -50.0f, 50.0f, piece.drop);
            } else if (k == "radius") {
                ok &= Number(value, "radius", 0.0f, 500.0f, piece.radius);
            } else if (k == "width") {
                // Zero is refused because a width of 0 in the piece means "use the course's
                // width"; leaving the key out is how a level asks for that.
                ok &= Number(value, "width", 0.0f, 100.0f, piece.width);
            } else if (k == "walls") {
                // Leaving the key out keeps -1, the course's choice; only an explicit true or
                // false overrides it.
                if (auto b = value.value<bool>()) {
                    piece.walls = *b ? 1 : 0;
                } else {
                    Report(value, "walls: expected true or false");
                    ok = false;
                }
            } else {
                Report(value, "unknown key '" + k +
                                  "' (expected one of straight, ramp, gap, landing, turn, slowmo, "
                                  "rise, drop, radius, bank, width, walls)");
                ok = false;
            }
        }
        if (kinds != 1) {
            Report(n, "a piece names exactly one of straight, ramp, gap, landing, turn, slowmo");
            return;
        }
        // No message is needed here, as whatever cleared ok has already reported itself.
        if (!ok)
            return;
        // Number already refuses a rise of 0 or less, so this catches a ramp whose rise was left
        // out and is still at its default of 0.
        if (piece.kind == CoursePieceKind::Ramp && piece.rise <= 0.0f) {
            Report(n, "ramp: needs rise = METRES above 0");
            return;
        }
        // Catches a missing drop and also a negative one, which the shared range lets through for
        // the sake of gaps.
        if (piece.kind == CoursePieceKind::Landing && piece.drop <= 0.0f) {
            Report(n, "landing: needs drop = METRES above 0");
            return;
        }
        if (piece.kind == CoursePieceKind::Turn && piece.radius <= 0.0f) {
            Report(n, "turn: needs radius = METRES above 0");
            return;
        }
        // An explicit bank of 0 was refused above, so a value other than 0 means the key was
        // given.
        if (piece.bank != 0.0f && piece.kind != CoursePieceKind::Turn) {
            Report(n, "bank: only a turn leans");
            return;
        }
        out.push_back(piece);
    }
};

// Where the centre line goes, laid as the builder lays it (a turn as the chord of its arc): the
// first piece whose end lies beyond the reach a course may have, or null.
const CoursePiece* FirstPieceOutOfReach(const CourseDescription& course) {
    double x = 0.0, y = 0.0, z = 0.0, yaw = 0.0;
    for (const CoursePiece& p : course.pieces) {
        switch (p.kind) {
            case CoursePieceKind::Straight:
            case CoursePieceKind::Ramp:
            case CoursePieceKind::Gap:
            case CoursePieceKind::Landing:
                x += std::sin(yaw) * p.length;
                z += std::cos(yaw) * p.length;
                // A ramp climbs by its rise, a straight stays level, and gaps and landings go down
                // by their drop; a gap with drop = -2 raises y by 2.
                y += p.kind == CoursePieceKind::Ramp       ? p.rise
                     : p.kind == CoursePieceKind::Straight ? 0.0
                                                           : -p.drop;
                break;
            case CoursePieceKind::Turn: {
                double turn = p.angle * 3.14159265358979323846 / 180.0;
                // An arc's chord is 2 r sin(turn / 2) long and points half the turn away from the
                // entry heading. For 90 degrees at radius 30 from yaw 0 that is about 42.4 m at 45
                // degrees, so x and z each grow by 30. The length takes the absolute angle; the
                // sign only steers the heading, and yaw gets the full turn afterwards.
                double chord = 2.0 * p.radius * std::sin(std::abs(turn) * 0.5);
                x += std::sin(yaw + turn * 0.5) * chord;
                z += std::cos(yaw + turn * 0.5) * chord;
                yaw += turn;
                break;
            }
            case CoursePieceKind::CheckPoint:
            case CoursePieceKind::Finish:
            case CoursePieceKind::SlowMotion:
                break;
        }
        if (std::max({std::abs(x), std::abs(y), std::abs(z)}) > kMaxCourseReach)
            return &p;
    }
    return nullptr;
}

}  // namespace

// Gives the same words that ReadPiece accepts in a level file, so a renamed or added kind must be
// changed in both places. The "?" is reached only by a value outside the enum.
const char* CoursePieceKindName(CoursePieceKind kind) {
    switch (kind) {
        case CoursePieceKind::Straight:
            return "straight";
        case CoursePieceKind::Ramp:
            return "ramp";
        case CoursePieceKind::Gap:
            return "gap";
        case CoursePieceKind::Landing:
            return "landing";
        case CoursePieceKind::Turn:
            return "turn";
        case CoursePieceKind::CheckPoint:
            return "checkpoint";
        case CoursePieceKind::Finish:
            return "finish";
        case CoursePieceKind::SlowMotion:
            return "slowmo";
    }
    return "?";
}

sl::Result<std::shared_ptr<CourseDescription>> CourseDescription::Parse(std::string_view text,
                                                                        std::string fileName) {
    toml::table doc;
    try {
        // A syntax error ends the parse at once with a single message, since there is no document
        // to walk for further ones.
        doc = toml::parse(text, std::string_view(fileName));
    } catch (const toml::parse_error& err) {
        sl::SourceLocation at{fileName, static_cast<int>(err.source().begin.line),
                              static_cast<int>(err.source().begin.column)};
        return sl::Error{at.ToString() + ": " + std::string(err.description())};
    }
    Reader r{fileName, {}};
    auto course = std::make_shared<CourseDescription>();
    bool havePieces = false;
    for (const auto& [key, value] : doc) {
        const std::string k(key.str());
        if (k == "title") {
            if (auto s = value.value<std::string>()) {
                course->title = *s;
            } else {
                r.Report(value, "title: expected a string");
            }
        } else if (k == "width") {
            // The result can be ignored: a failure is already in the error list, which makes Parse
            // fail below.
            r.Number(value, "width", 0.0f, 100.0f, course->width);
        } else if (k == "walls") {
            if (auto b = value.value<bool>()) {
                course->walls = *b;
            } else {
                r.Report(value, "walls: expected true or false");
            }
        } else if (k == "timeLimit") {
            // Zero is refused here too; a course without a time limit, or without medals in the
            // case of par, leaves the key out and keeps the default of 0.
            r.Number(value, "timeLimit", 0.0f, 3600.0f, course->timeLimit);
        } else if (k == "par") {
            r.Number(value, "par", 0.0f, 3600.0f, course->par);
        } else if (k == "pieces") {
            // Set before the type is checked, so a pieces key that is not a list gets one message
            // and not also the one about a missing list.
            havePieces = true;
            const auto* list = value.as_array();
            if (!list) {
                r.Report(value, "pieces: expected a list of pieces");
                continue;
            }
            size_t count = 0;
            for (const auto& piece : *list) {
                // Piece 20000 is still read; piece 20001 is reported and ends the loop, so an
                // oversized list gives one message rather than one for each extra piece.
                if (++count > kMaxCoursePieces) {
                    r.Report(piece, "pieces: a course has at most " +
                                        std::to_string(kMaxCoursePieces) +
                                        " pieces (this is piece " + std::to_string(count) + ")");
                    break;
                }
                r.ReadPiece(piece, course->pieces);
            }
        } else {
            r.Report(value, "unknown key '" + k +
                                "' (expected title, width, walls, timeLimit, par, pieces)");
        }
    }
    if (!havePieces)
        r.errors.push_back(fileName + ": no pieces = [...] list");
    // Pieces with errors were left out of the list, so counting or measuring it after an error
    // could blame a finish or checkpoint that is in fact written in the file.
    if (r.errors.empty()) {
        int finishes = 0;
        for (const auto& p : course->pieces) finishes += p.kind == CoursePieceKind::Finish;
        if (finishes != 1)
            r.errors.push_back(fileName + ": a course has exactly one \"finish\", found " +
                               std::to_string(finishes));
        if (course->checkPointCount() < 1)
            r.errors.push_back(fileName + ": a course has at least one \"checkpoint\"");
        if (const CoursePiece* far = FirstPieceOutOfReach(*course)) {
            r.errors.push_back(far->location.ToString() +
                               ": the course ends this piece more than " +
                               std::to_string(static_cast<int>(kMaxCourseReach)) +
                               " m from its start (the most on any axis)");
        }
    }
    if (!r.errors.empty()) {
        std::string all;
        for (const auto& e : r.errors) all += (all.empty() ? "" : "\n") + e;
        return sl::Error{all};
    }
    return course;
}

sl::Result<std::shared_ptr<CourseDescription>> CourseDescription::LoadFile(
    const std::string& file) {
    // A pipe or device would block the reader forever (the asset loader checks this too).
    std::error_code ec;
    // The error_code overloads report failure without throwing. A path that does not exist passes
    // this test and is refused by the open below; a directory is refused here.
    if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec))
        return sl::Error{file + ": not a regular file"};
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return sl::Error{file + ": cannot be read"};
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file);
}

int CourseDescription::checkPointCount() const {
    int n = 0;
    for (const auto& p : pieces) n += p.kind == CoursePieceKind::CheckPoint;
    return n;
}

bool CourseDescription::hasFinish() const {
    for (const auto& p : pieces) {
        if (p.kind == CoursePieceKind::Finish)
            return true;
    }
    return false;
}

}  // namespace game

// Passes the error text on unchanged, so the file, line and column from Parse reach whoever asked
// for the asset. On success the course is handed over as its base type, sharing ownership.
SL_REGISTER_ASSET_LOADER(game::CourseDescription, "course",
                         [](const std::filesystem::path& file,
                            std::string_view) -> sl::Result<std::shared_ptr<sl::Asset>> {
                             auto course = game::CourseDescription::LoadFile(file.string());
                             if (!course)
                                 return sl::Error{course.error()};
                             return std::shared_ptr<sl::Asset>(course.value());
                         });
