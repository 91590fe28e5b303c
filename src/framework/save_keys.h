#pragma once

#include <string>
#include <string_view>

// The fixed keys of saved progress, in one place so that the stored format cannot drift between components.
// Composed keys are built by the helpers; a numeric id is written in plain decimal digits.
namespace game::keys
{

inline constexpr std::string_view SceneIndex = "SceneIndex";
inline constexpr std::string_view AppQuit = "appQuit";
inline constexpr std::string_view HapticOn = "HapticOn";
inline constexpr std::string_view SoundOn = "SoundOn";
inline constexpr std::string_view CheatPanelOn = "CheatPanelOn";
inline constexpr std::string_view CheatSpeedBtn = "CheatSpeedBtn";
inline constexpr std::string_view ShowAds = "ShowAds";
inline constexpr std::string_view ShowRw = "ShowRw";

inline constexpr std::string_view Currency = "Currency";
inline constexpr std::string_view Dna = "Dna";
inline constexpr std::string_view Gem = "Gem";
inline constexpr std::string_view Fuel = "Fuel";
inline constexpr std::string_view Key = "Key";
/// The rover's fuel; not the character's "Fuel".
inline constexpr std::string_view RoverFuel = "fuel";

inline constexpr std::string_view SelectedWeapon = "SelectedWeapon";
inline constexpr std::string_view WeaponLevel = "WeaponLevel";
inline constexpr std::string_view JetPackActive = "JetPackActive";
inline constexpr std::string_view LaserActive = "LaserActive";
inline constexpr std::string_view ChainCestKey = "chainCestKey";
inline constexpr std::string_view ChainChestKeyAdded = "chainChestKeyAdded";
inline constexpr std::string_view FirstDomeTutorial = "FirstDomeTutorial";
inline constexpr std::string_view FirstOreInteract = "FirstOreInteract";
inline constexpr std::string_view FirstJetpackInteract = "FirstJetpackInteract";
inline constexpr std::string_view EndCounter = "EndCounter";
inline constexpr std::string_view HighScoreZ = "HighScoreZ";

/// "Inc" + upgrade ID + "Level".
inline std::string IncLevel(std::string_view id) { return "Inc" + std::string(id) + "Level"; }
/// "Inc" + upgrade ID + "Cost".
inline std::string IncCost(std::string_view id) { return "Inc" + std::string(id) + "Cost"; }
/// Weapon name + "_unlocked".
inline std::string WeaponUnlocked(std::string_view weapon) { return std::string(weapon) + "_unlocked"; }
/// Weapon name + "_upgradeLevel".
inline std::string WeaponUpgradeLevel(std::string_view weapon) { return std::string(weapon) + "_upgradeLevel"; }
/// "BossKilled" + boss id.
inline std::string BossKilled(int id) { return "BossKilled" + std::to_string(id); }
/// "explored" + cave id.
inline std::string Explored(int id) { return "explored" + std::to_string(id); }
/// "cameraTarget" + camera id.
inline std::string CameraTarget(int id) { return "cameraTarget" + std::to_string(id); }
/// "blueChest" + chest id.
inline std::string BlueChest(int id) { return "blueChest" + std::to_string(id); }

} // namespace game::keys
