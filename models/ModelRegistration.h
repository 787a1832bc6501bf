#pragma once
// Fills the model registry with one object of each instrument model class.
// Call once at start, before the first lookup; later calls do nothing.

void registerAllModels();
