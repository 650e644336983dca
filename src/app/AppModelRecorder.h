#pragma once

class AppModel;
class RecorderController;

// The recorder the application model saves from (the one every screen and the tray drive).
RecorderController *appModelRecorder(AppModel &model);
