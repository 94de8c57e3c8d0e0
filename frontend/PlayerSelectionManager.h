#pragma once
#include <string>
#include <vector>

#include <engine/core/Component.h>

namespace sl::ui {
class Button;
class Image;
class Text;
}  // namespace sl::ui

// The car showroom: one car on the stand at a time, its stat bars and price, buying cars with
// coins, coins for rewarded videos, and the way on to level selection.
class PlayerSelectionManager : public sl::Component {
  public:
    std::vector<sl::Handle<sl::Object>> playerModels;
    sl::Handle<sl::Object> successPanel;
    sl::Handle<sl::Object> notEnoughCoinsPanel;
    sl::Handle<sl::Object> leftButton;
    sl::Handle<sl::Object> rightButton;
    sl::Handle<sl::Object> selectButton;
    sl::Handle<sl::Object> speedBar;
    sl::Handle<sl::Object> handleBar;
    sl::Handle<sl::Object> AccelBar;
    sl::Handle<sl::Object> coins;
    sl::Handle<sl::Object> boughtButton;
    sl::Handle<sl::ui::Text> carValue;
    sl::Handle<sl::ui::Text> coinsValue;
    int spriteCount = 0;
    int totalPlayers = 0;
    sl::Handle<sl::ui::Button> select;
    sl::Handle<sl::ui::Image> speed;
    sl::Handle<sl::ui::Image> handle;
    sl::Handle<sl::ui::Image> accel;

    static constexpr int kRewardCoins = 500;

    void OnFirstFrame() override;
    void Left();
    void Right();
    void BuyItem();
    void CloseSuccessPanel();
    void CloseNotEnoughCoinPanel();
    void RewardCoin();
    void LoadMenuScene();
    void LoadLevelScene();

    void BringCarDetails(int index);
    void CarBoughtOrNot();
    sl::Routine WaitForSoundToPlay(std::string sceneName);

  private:
    void ShowModel(int index, bool active);
    // Each arrow is shown exactly when there is a car on its side.
    void UpdateArrows();
    void Step(int delta);
};
