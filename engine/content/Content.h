#pragma once
// engine/content: scene and prefab files (TOML, see docs/content.md) -> objects and components,
// the content check, copies of object trees and prefab instances at run time.
//
// Owns: reading content files, prefab expansion, reference and asset resolution for them.
// Must not: know any game type (component types come from the TypeRegistry, asset kinds from
// the asset loaders), build half a scene (a file with any error builds nothing and the current
// scene goes on), or let toml++ types out of this module.
#include <engine/content/ContentCheck.h>
#include <engine/content/ContentError.h>
#include <engine/content/FileSceneSource.h>
#include <engine/content/Instancing.h>
#include <engine/content/SceneFilePlan.h>
