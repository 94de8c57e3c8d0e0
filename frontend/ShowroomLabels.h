#pragma once
// The showroom's words: the name of the car on show, and for a car not owned why its Select
// button cannot be used (it says "Locked", and a line under it says what the car costs and how
// many coins are missing). It follows the showroom controller's car on show and ownership each
// frame; the stepping, prices and purchases stay PlayerSelectionManager's.
#include <string>
#include <vector>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>

namespace sl {
class Object;
}

class ShowroomLabels : public sl::Component {
  public:
    std::vector<std::string> carNames;  // one per car, in car-table order
    sl::Handle<sl::Object> nameText;
    sl::Handle<sl::Object> selectLabel;  // the Select button's label
    sl::Handle<sl::Object> lockReason;   // a line under the Select button
    std::string selectWord = "Select";
    std::string lockedWord = "Locked";

    void OnFrame() override;
};
