// The motion-capture formats: the text file reader, the marker-file interface, the marker reader and
// writer bases, and the formats' files, readers and writers.
#pragma once

#include "mocap/iyryxfilemotionbase.h"
#include "mocap/yryxacclaimio.h"
#include "mocap/yryxacclaimtextfile.h"
#include "mocap/yryxasfscene.h"
#include "mocap/yryxfileacclaimamc.h"
#include "mocap/yryxfileacclaimasf.h"
#include "mocap/yryxreaderacclaimamc.h"
#include "mocap/yryxreaderacclaimasf.h"
#include "mocap/yryxwriteracclaimamc.h"
#include "mocap/yryxwriteracclaimasf.h"
#include "mocap/ytextfile.h"
#include "mocap/yryxfileadaptiveoptics.h"
#include "mocap/yryxfilemotionanalysistrc.h"
#include "mocap/yryxmocapregistration.h"
#include "mocap/yryxreaderadaptiveoptics.h"
#include "mocap/yryxreadermotionanalysistrc.h"
#include "mocap/yryxreadermotionbase.h"
#include "mocap/yryxwriteradaptiveoptics.h"
#include "mocap/yryxwritermotionanalysistrc.h"
#include "mocap/yryxwritermotionbase.h"
