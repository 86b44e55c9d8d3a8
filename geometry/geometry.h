// Umbrella header of the geometry subsystem: layers, geometries (meshes, NURBS surfaces, patches)
// with their shapes and links, deformers, textures, materials, clips and image converters with the
// TIFF bridge; weighted mappings and the uniform and NURBS surface evaluators.
#pragma once

#include "geometry/yryxlayer.h"
#include "geometry/yryxlayercontainer.h"
#include "geometry/yryxgeometrybase.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxpatch.h"
#include "geometry/yryxshape.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxdeformer.h"
#include "geometry/yryxtexture.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxvideo.h"
#include "geometry/yryximageconverter.h"

#include "geometry/yryxweightedmapping.h"
#include "geometry/yryxsurfaceevaluator.h"
#include "geometry/yryxuniformsurfaceutils.h"
#include "geometry/yryxnurbsurfaceevaluator.h"
#include "geometry/yryxgeometryconverter.h"
