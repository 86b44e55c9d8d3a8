// The motion-capture formats: the text file reader, the marker-file interface, the marker reader and
// writer bases, and the formats' files, readers and writers.
#pragma once

#include "mocap/iyryxfilemotionbase.h"
#include "mocap/ytextfile.h"
#include "mocap/yryxfileadaptiveoptics.h"
#include "mocap/yryxfileascension.h"
#include "mocap/yryxfilebiovision.h"
#include "mocap/yryxfilemotionanalysistrc.h"
#include "mocap/yryxfilepuppeteer.h"
#include "mocap/yryxmocapregistration.h"
#include "mocap/yryxreaderadaptiveoptics.h"
#include "mocap/yryxreaderascension.h"
#include "mocap/yryxreaderbiovision.h"
#include "mocap/yryxreadermotionanalysistrc.h"
#include "mocap/yryxreaderpuppeteer.h"
#include "mocap/yryxreadermotionbase.h"
#include "mocap/yryxwriteradaptiveoptics.h"
#include "mocap/yryxwriterascension.h"
#include "mocap/yryxwriterbiovision.h"
#include "mocap/yryxwritermotionanalysistrc.h"
#include "mocap/yryxwriterpuppeteer.h"
#include "mocap/yryxwritermotionbase.h"
